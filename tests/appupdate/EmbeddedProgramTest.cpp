/*
 * Checks that a program stored as a Qt resource can be run from a file that exists only in memory,
 * that this file refuses changes, and that child processes do not receive it. The cases build an
 * EmbeddedProgram, ask it for a path and use that path like an ordinary file, mostly through run,
 * which starts a program and collects its exit code and both output streams.
 */
#include "appupdate/EmbeddedProgram.h"

#include "device/Error.h"

#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

using namespace quorvane;

namespace {

const QString helperResource = QStringLiteral(":/fetch/quorvane-fetch");

struct Run {
    // Stays -1 when the program did not start, crashed or ran out of time, so it cannot be
    // mistaken for the 0 or 2 the cases expect.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Run run(const QString& program, const QStringList& arguments = {}) {
    QProcess process;
    process.start(program, arguments);
    // Closing the input gives a program that reads it an end of file instead of leaving it waiting
    // until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// The download helper is carried inside the program and run from a sealed memory file.
class EmbeddedProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsTheCarriedProgram();
    void theMemoryFileCannotBeChanged();
    void noOtherProgramInheritsIt();
    void aMissingProgramSaysWhy();
};

void EmbeddedProgramTest::runsTheCarriedProgram() {
    EmbeddedProgram helper(helperResource, "quorvane-fetch");
    const QString path = helper.path();
    // Asking again must give the same path, not prepare a second file.
    QCOMPARE(helper.path(), path);
    // Without its arguments it answers with its usage: it is the helper, and it runs.
    const Run answered = run(path);
    QCOMPARE(answered.exitCode, 2);
    QVERIFY2(answered.errors.startsWith("usage: quorvane-fetch "), answered.errors.constData());
    QVERIFY(answered.output.isEmpty());
}

void EmbeddedProgramTest::theMemoryFileCannotBeChanged() {
    EmbeddedProgram helper(helperResource, "quorvane-fetch");
    const QByteArray path = QFile::encodeName(helper.path());
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    // A refused open counts as a failed write, so errno belongs to whichever call failed.
    const ssize_t written = descriptor >= 0 ? ::write(descriptor, "x", 1) : -1;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    QCOMPARE(written, ssize_t(-1));
    QCOMPARE(error, EPERM);
    QCOMPARE(::truncate(path.constData(), 0), -1);
    // The helper still answers with its usage code, so neither attempt damaged its content.
    QCOMPARE(run(QString::fromLocal8Bit(path)).exitCode, 2);
}

void EmbeddedProgramTest::noOtherProgramInheritsIt() {
    EmbeddedProgram helper(helperResource, "quorvane-fetch");
    const QString path = helper.path();
    const QString target = QFile::symLinkTarget(path);
    // Linux shows such a file as "memfd:" and its name. This proves that the text searched for
    // below is the one an inherited descriptor would show.
    QVERIFY2(target.contains(u"memfd:quorvane-fetch"), qPrintable(target));
    // /proc/self is the ls process itself, so the listing shows the descriptors it received from
    // this test.
    const Run listed =
        run(QStringLiteral("/bin/ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd")});
    // A failed ls could print nothing and so pass the next check.
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(!listed.output.contains("memfd:"), listed.output.constData());
}

void EmbeddedProgramTest::aMissingProgramSaysWhy() {
    EmbeddedProgram missing(QStringLiteral(":/fetch/nothing-here"), "nothing-here");
    // Only path() is inside the try: building the object for a missing resource must not throw,
    // asking for its path must.
    try {
        (void)missing.path();
        QFAIL("a missing program was prepared");
    } catch (const Error& error) {
        QVERIFY2(error.message().startsWith(u"cannot prepare nothing-here: "), error.what());
    }
}

QTEST_GUILESS_MAIN(EmbeddedProgramTest)
#include "EmbeddedProgramTest.moc"
