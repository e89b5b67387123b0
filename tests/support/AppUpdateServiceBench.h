#pragma once

// Real parts for the application-update tests: a certificate made by openssl, an HTTPS server on
// loopback that serves what the test puts on it, a minisign key pair with the real minisign tool,
// and an installed program to replace, all in temporary folders. The programs are small shell
// scripts that answer --version as the real one does.

#include "appupdate/AppUpdateService.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvane::testing {

// Runs a tool to its end; the tools here never wait for input.
inline bool runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A port on loopback that nothing listens on: connections to it are refused.
inline quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// What the server answers for one path.
struct Served {
    QByteArray body;
    int status = 200;
    // Announce the whole body but close the connection after this many of its bytes.
    std::optional<qsizetype> cutAfter;
    // Never answer at all.
    bool silent = false;
    // No Content-Length: the body ends when the connection closes.
    bool withoutLength = false;
    // This many more bytes after the body, made up as the connection takes them, so that the
    // server itself holds little whatever it sends.
    qint64 generated = 0;
    // Keep the connection open after the last byte: a server that stalls.
    bool keepOpen = false;
};

// An HTTPS server on 127.0.0.1 with a certificate of its own, answering GET requests from a table.
class LoopbackHttpsServer {
public:
    explicit LoopbackHttpsServer(const QString& folder) {
        const QString keyPath = QDir(folder).filePath(QStringLiteral("server-key.pem"));
        const QString certificatePath = QDir(folder).filePath(QStringLiteral("server-cert.pem"));
        ready_ = runTool(QStringLiteral("openssl"),
                         {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                          QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                          QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                          QStringLiteral("subjectAltName=IP:127.0.0.1")},
                         folder);
        if (!ready_) {
            return;
        }
        certificate_ = QSslCertificate(readFile(certificatePath), QSsl::Pem);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate_);
        tls.setPrivateKey(QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] { accept(); });
        ready_ = !certificate_.isNull() && server_.listen(QHostAddress::LocalHost);
    }

    bool ready() const { return ready_; }
    const QSslCertificate& certificate() const { return certificate_; }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    void serve(const QString& path, Served answer) { routes_.insert(path, std::move(answer)); }
    // How many requests came for `path`.
    int requestsFor(const QString& path) const { return requests_.value(path); }
    // Closes the connections kept open after their last byte.
    void endStalledAnswers() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(stalled_)) {
            if (socket) {
                socket->disconnectFromHost();
            }
        }
        stalled_.clear();
    }

private:
    void accept() {
        while (auto* socket = server_.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                if (received->contains("\r\n\r\n")) {
                    answer(socket, received->left(received->indexOf("\r\n")));
                    received->clear();
                }
            });
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& requestLine) {
        const QList<QByteArray> parts = requestLine.split(' ');
        const QString path = parts.size() == 3 ? QString::fromLatin1(parts[1]) : QString();
        requests_[path] += 1;
        const Served answer = routes_.value(path, Served{.body = "not found", .status = 404});
        if (answer.silent) {
            return;
        }
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) +
                              (answer.status == 200 ? " OK" : " Not Found") + "\r\n";
        if (!answer.withoutLength) {
            response +=
                "Content-Length: " + QByteArray::number(answer.body.size() + answer.generated) + "\r\n";
        }
        response += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        response += answer.cutAfter ? answer.body.left(*answer.cutAfter) : answer.body;
        socket->write(response);
        if (answer.keepOpen) {
            stalled_.append(socket);
        }
        auto* tls = qobject_cast<QSslSocket*>(socket);
        if (answer.generated == 0 || !tls) {
            if (!answer.keepOpen) {
                socket->disconnectFromHost();
            }
            return;
        }
        // A little at a time, as the client takes it.
        auto remaining = std::make_shared<qint64>(answer.generated);
        const auto feed = [tls, remaining, keepOpen = answer.keepOpen] {
            constexpr qint64 chunk = 256 * 1024;
            while (*remaining > 0 && tls->bytesToWrite() + tls->encryptedBytesToWrite() < 4 * chunk) {
                const qint64 size = std::min(chunk, *remaining);
                tls->write(QByteArray(qsizetype(size), 'q'));
                *remaining -= size;
            }
            if (*remaining == 0) {
                *remaining = -1;
                if (!keepOpen) {
                    tls->disconnectFromHost();
                }
            }
        };
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, feed);
        feed();
    }

    QSslServer server_;
    QSslCertificate certificate_;
    QHash<QString, Served> routes_;
    QHash<QString, int> requests_;
    QList<QPointer<QTcpSocket>> stalled_;
    bool ready_ = false;
};

// A minisign key pair without a password, made by the minisign tool.
class MinisignKey {
public:
    MinisignKey(const QString& folder, const QString& name)
        : folder_(folder)
        , publicKeyPath_(QDir(folder).filePath(name + QStringLiteral(".pub")))
        , secretKeyPath_(QDir(folder).filePath(name + QStringLiteral(".key"))) {
        ready_ = runTool(QStringLiteral("minisign"),
                         {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), publicKeyPath_,
                          QStringLiteral("-s"), secretKeyPath_},
                         folder);
    }

    bool ready() const { return ready_; }
    // The form the program compiles in: base64 of the public-key file.
    QByteArray publicKeyBase64() const { return readFile(publicKeyPath_).toBase64(); }

    // The .minisig file of `bytes` with `trustedComment`, prehashed unless `legacy`.
    QByteArray sign(const QByteArray& bytes, const QString& trustedComment, bool legacy = false) const {
        const QString message = QDir(folder_).filePath(QStringLiteral("to-sign"));
        const QString signature = message + QStringLiteral(".minisig");
        QStringList arguments{QStringLiteral("-S"),
                              QStringLiteral("-s"),
                              secretKeyPath_,
                              QStringLiteral("-m"),
                              message,
                              QStringLiteral("-x"),
                              signature,
                              QStringLiteral("-t"),
                              trustedComment};
        if (legacy) {
            arguments.append(QStringLiteral("-l"));
        }
        if (!writeFile(message, bytes) || !runTool(QStringLiteral("minisign"), arguments, folder_)) {
            return {};
        }
        const QByteArray signed_ = readFile(signature);
        QFile::remove(message);
        QFile::remove(signature);
        return signed_;
    }

private:
    QString folder_;
    QString publicKeyPath_;
    QString secretKeyPath_;
    bool ready_ = false;
};

// The trusted comment a release of `version` for `platform` is signed with.
inline QString releaseComment(const QString& version,
                              const QString& platform = QStringLiteral("linux-x86_64")) {
    return QStringLiteral("quorvane-configurator %1 %2").arg(version, platform);
}

// A program that answers --version as the configurator of `version` does, padded with comment
// lines to at least `size` bytes. It refuses to answer when it would open a window.
inline QByteArray programOf(const QString& version, qsizetype size = 0) {
    QByteArray script =
        "#!/bin/sh\n[ \"$1\" = --version ] || exit 3\n[ \"$QT_QPA_PLATFORM\" = offscreen ] || exit 4\n"
        "echo 'Quorvane Configurator " +
        version.toUtf8() + "'\n";
    while (script.size() < size) {
        script += "# " + QByteArray(76, '-') + "\n";
    }
    return script;
}

// Sets an environment variable for as long as it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name)
        , before_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (before_) {
            qputenv(name_, *before_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> before_;
};

// The feed document as the service reads it.
inline QByteArray feedDocument(const QString& version, const QUrl& packageUrl,
                               const QByteArray& signatureFile,
                               const QString& platformKey = QStringLiteral("linux-x86_64")) {
    const QJsonObject package{{QStringLiteral("url"), packageUrl.toString()},
                              {QStringLiteral("signature"), QString::fromLatin1(signatureFile.toBase64())}};
    const QJsonObject feed{{QStringLiteral("version"), version},
                           {QStringLiteral("notes"), QStringLiteral("Faster start.")},
                           {QStringLiteral("pub_date"), QStringLiteral("2026-12-01T09:00:00Z")},
                           {QStringLiteral("platforms"), QJsonObject{{platformKey, package}}}};
    return QJsonDocument(feed).toJson();
}

// A restart as the service asked for it.
struct RestartRequest {
    QString program;
    QStringList arguments;
};

// Everything one update test needs: the server, a signing key, an installed program to replace
// and the settings that tie them together.
struct UpdateBench {
    static constexpr auto feedPath = "/downloads/app/latest.json";
    static constexpr auto packagePath = "/downloads/app/quorvane-configurator-1.1.0";

    QTemporaryDir workspace;
    QTemporaryDir installFolder;
    // The system's temporary folder while the bench lives, to see what is left in it.
    QTemporaryDir temporaryFolder;
    ScopedEnvironment temporaryFolderSetting{"TMPDIR", temporaryFolder.path().toLocal8Bit()};
    LoopbackHttpsServer server{workspace.path()};
    MinisignKey key{workspace.path(), QStringLiteral("release")};
    QString installedProgram = installFolder.filePath(QStringLiteral("quorvane-configurator"));
    QByteArray installedBytes;
    QByteArray newBytes;
    std::shared_ptr<QList<RestartRequest>> restarts = std::make_shared<QList<RestartRequest>>();

    // Installs the running program, version 1.0.4; the package is 1.1.0 until published otherwise.
    bool ready() {
        installedBytes = programOf(QStringLiteral("1.0.4"));
        newBytes = programOf(QStringLiteral("1.1.0"));
        return workspace.isValid() && installFolder.isValid() && temporaryFolder.isValid() &&
               server.ready() && key.ready() && writeFile(installedProgram, installedBytes) &&
               QFile::setPermissions(installedProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther);
    }

    AppUpdateSettings settings() const {
        return AppUpdateSettings{
            .feedUrl = server.url(QString::fromLatin1(feedPath)),
            .publicKeyBase64 = key.publicKeyBase64(),
            .extraAuthoritiesPem = server.certificate().toPem(),
            .feedTimeout = std::chrono::seconds(20),
            .packageTimeout = std::chrono::seconds(20),
            .stallTimeout = std::chrono::seconds(20),
            .currentVersion = QStringLiteral("1.0.4"),
            .executablePath = installedProgram,
            .arguments = {QStringLiteral("--mock"), QStringLiteral("--lang=fr")},
            .platformKey = QStringLiteral("linux-x86_64"),
        };
    }

    RestartStep restartStep() const {
        return [requests = restarts](const QString& program, const QStringList& arguments) {
            requests->append({program, arguments});
        };
    }

    // Publishes `version` with a new program of that version, signed by the bench's key for it.
    void publish(const QString& version = QStringLiteral("1.1.0")) {
        newBytes = programOf(version);
        server.serve(QString::fromLatin1(packagePath), Served{.body = newBytes});
        server.serve(QString::fromLatin1(feedPath),
                     Served{.body = feedDocument(version, server.url(QString::fromLatin1(packagePath)),
                                                 key.sign(newBytes, releaseComment(version)))});
    }

    // The names in the install folder, to see that nothing was left behind.
    QStringList installFolderEntries() const {
        return QDir(installFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList temporaryFolderEntries() const {
        return QDir(temporaryFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

} // namespace quorvane::testing
