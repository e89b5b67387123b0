#pragma once

#include "EventHub.h"
#include "UnplugRule.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class SimulatedIndicator;

// Serves a simulated indicator on a pseudo-terminal behind a stable path, as a real indicator
// appears as a serial port: a client opening the terminal starts the indicator up, closing it ends
// the link, and the install reboot takes the terminal away and brings a new one back on the path.
class PtyServer : public QObject {
    Q_OBJECT

public:
    struct Timing {
        // How often to look for a client while none holds the terminal; a terminal without a
        // client reports a hang-up, which no notifier can wait for to clear.
        std::chrono::milliseconds clientPoll{10};
        // How long the indicator stays away after the install reboot dropped the link.
        std::chrono::milliseconds rebootPause{300};
    };

    // `indicator` must outlive the server.
    PtyServer(QString linkPath, SimulatedIndicator& indicator, Timing timing, QObject* parent = nullptr);
    ~PtyServer() override;

    // Creates the first terminal and points the link at it; throws `Error` when it cannot.
    void start();
    // Pulls the cable once, where `rule` says: the terminal goes away without a word, and the
    // indicator is plugged in again behind the same path after the reboot pause.
    void unplugAt(UnplugRule rule);

Q_SIGNALS:
    // A terminal is served behind the link (again).
    void serving();
    // Something worth telling whoever watches the tool.
    void note(const QString& text);
    // Serving stopped for good (a new terminal could not be made after a reboot).
    void failed(const QString& message);

private:
    void serveTerminal();
    void lookForClient();
    void clientArrived();
    void readFromClient();
    void takeFromClient(const QString& text);
    void unplug();
    void clientLeft();
    void send(const QString& text);
    void flushOutput();
    void dropTerminal(const QString& reason);
    void closeTerminal();
    void pointLinkAt(const QString& devicePath);
    void removeLink();

    QString linkPath_;
    SimulatedIndicator& indicator_;
    Timing timing_;
    int controller_ = -1;
    QString devicePath_;
    bool clientPresent_ = false;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    QTimer clientPoll_;
    QByteArray outbox_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    std::optional<UnplugRule> unplugRule_;
    // The client's line so far and how many lines named the rule's command.
    QString clientLine_;
    int namedLines_ = 0;
    // The rule's command went to the indicator; the cable goes once its reply is out.
    bool unplugAfterReply_ = false;
    std::vector<EventHub<QString>::Removal> subscriptions_;
};

} // namespace quorvane
