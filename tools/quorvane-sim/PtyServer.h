#pragma once

#include "CommandMatch.h"
#include "UnplugRule.h"
#include "UnsolicitedLine.h"
#include "device/EventHub.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class SimulatedIndicator;

// Serves a simulated indicator on a pseudo-terminal behind a stable path, as a real indicator
// appears as a serial port: a client opening the terminal starts the indicator up, closing it ends
// the link, and the install reboot takes the terminal away and brings a new one back on the path.
// It can also misbehave as real hardware does: pull the cable, stay away after a restart, garble
// or swallow a reply, talk unasked, split its prompt, ignore identification while it starts.
class PtyServer : public QObject {
    Q_OBJECT

public:
    struct Timing {
        // How often to look for a client while none holds the terminal; a terminal without a
        // client reports a hang-up, which no notifier can wait for to clear.
        std::chrono::milliseconds clientPoll{10};
        // How long the indicator stays away after a reboot or an unplug dropped the link; none:
        // it never comes back.
        std::optional<std::chrono::milliseconds> rebootPause{std::chrono::milliseconds(300)};
    };

    // What goes out in place of a garbled reply, before the prompt: bytes that are not UTF-8, a
    // NUL, control characters and an escape sequence, on no line of the indicator's grammar.
    static const QByteArray garbage;

    // `indicator` must outlive the server.
    PtyServer(QString linkPath, SimulatedIndicator& indicator, Timing timing, QObject* parent = nullptr);
    ~PtyServer() override;

    // Creates the first terminal and points the link at it; throws `Error` when it cannot.
    void start();
    // Pulls the cable once, where `rule` says: the terminal goes away without a word, and the
    // indicator is plugged in again behind the same path after the reboot pause.
    void unplugAt(UnplugRule rule);
    // The reply to the command `target` names (its echo included) goes out as `garbage`, then
    // the prompt; the indicator still carries the command out.
    void garbleReplyTo(CommandMatch target);
    // Nothing at all goes out for the command `target` names (no echo, reply or prompt); the
    // indicator still carries it out.
    void muteReplyTo(CommandMatch target);
    // After every start-up the first `count` "id" lines get nothing back at all.
    void ignoreIds(int count);
    void say(UnsolicitedLine line);
    // Every prompt goes out in two writes, "> " cut after its ">", with `pause` between them.
    void splitPrompt(std::chrono::milliseconds pause);

Q_SIGNALS:
    // A terminal is served behind the link (again).
    void serving();
    // Something worth telling whoever watches the tool.
    void note(const QString& text);
    // Serving stopped for good (a new terminal could not be made after a reboot).
    void failed(const QString& message);

private:
    // What happens to one response of the indicator: everything it sends from the line end of a
    // command up to and including the prompt that follows.
    struct ResponsePlan {
        bool garble = false;
        bool mute = false;
        bool unplugAfter = false;
        QStringList sayAfter;
    };
    // One write to the terminal, made only once `pauseBefore` has passed after the one before.
    struct Piece {
        QByteArray bytes;
        std::chrono::milliseconds pauseBefore{0};
    };

    void serveTerminal();
    void comeBack();
    void lookForClient();
    void clientArrived();
    void readFromClient();
    void takeFromClient(const QString& text);
    ResponsePlan planFor(const QString& line);
    void unplug();
    void clientLeft();
    void fromIndicator(const QString& text);
    void send(const QByteArray& bytes);
    void sendPrompt();
    void flushOutput();
    void outputWritten();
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
    QTimer comeback_;
    QTimer outputPause_;
    std::deque<Piece> outbox_;
    QStringDecoder decoder_{QStringDecoder::Utf8};

    // The faults asked for, with their counts over the whole run.
    std::optional<UnplugRule> unplugRule_;
    std::optional<CommandCounter> unplugCounter_;
    std::vector<CommandCounter> garbled_;
    std::vector<CommandCounter> muted_;
    int ignoredIds_ = 0;
    std::vector<UnsolicitedLine> bootLines_;
    std::vector<std::pair<CommandCounter, QString>> linesAfter_;
    std::chrono::milliseconds promptPause_{0};

    // The current link: counts a new start-up begins afresh.
    std::uint64_t linkGeneration_ = 0;
    QString clientLine_;
    int linesPassed_ = 0;  // line ends the indicator was given
    int promptsSeen_ = 0;  // prompts the indicator sent
    int idsThisStart_ = 0; // "id" lines since the start-up
    std::map<int, ResponsePlan> plans_;
    // The rule's command went to the indicator; the cable goes once its reply is out.
    bool unplugAfterReply_ = false;
    bool unplugOnceWritten_ = false;
    bool unplugScheduled_ = false;
    std::vector<EventHub<QString>::Removal> subscriptions_;
};

} // namespace quorvane
