/*
 * Checks `drainOutput`, which waits for a descriptor's written bytes to be sent and returns the
 * system's error text when it cannot, or nothing on success. Each row prepares one kind of
 * descriptor and compares the answer. The same terminal, with unread output in it, is set up for
 * every row, and the switch then decides which descriptor is handed over.
 */
#include "serial/OutputDrain.h"

#include "support/PseudoTerminal.h"

#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

using namespace quorvane;
using namespace std::chrono_literals;
using quorvane::testing::PseudoTerminal;

namespace {

enum class Port { UnreadTerminal, HungUpTerminal, Pipe, Closed };

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1)
        : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    // A copy would close the same number twice, the second time perhaps hitting an unrelated
    // descriptor.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

class OutputDrainTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drainsOrSaysWhyNot_data() {
        QTest::addColumn<Port>("port");
        QTest::addColumn<std::optional<QString>>("failure");
        // Nothing reads the far end: what the terminal holds is sent all the same.
        QTest::newRow("terminal nobody reads") << Port::UnreadTerminal << std::optional<QString>();
        QTest::newRow("hung-up terminal") << Port::HungUpTerminal << std::optional(qt_error_string(EIO));
        QTest::newRow("pipe") << Port::Pipe << std::optional(qt_error_string(ENOTTY));
        QTest::newRow("closed") << Port::Closed << std::optional(qt_error_string(EBADF));
    }

    void drainsOrSaysWhyNot() {
        QFETCH(const Port, port);
        QFETCH(const std::optional<QString>, failure);

        PseudoTerminal terminal;
        // `O_NOCTTY` keeps the terminal from becoming the test's controlling terminal, whose
        // hang-up would signal the process.
        Descriptor device(::open(QFile::encodeName(terminal.devicePath()).constData(),
                                 O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(device.get() >= 0);
        // Eight unread bytes, so there is output to drain.
        QCOMPARE(::write(device.get(), "fw info\n", 8), ssize_t(8));
        int pipeEnds[2] = {-1, -1};
        QCOMPARE(::pipe(pipeEnds), 0);
        const Descriptor pipeRead(pipeEnds[0]);
        const Descriptor pipeWrite(pipeEnds[1]);

        int drained = device.get();
        switch (port) {
        case Port::UnreadTerminal:
            break;
        case Port::HungUpTerminal:
            terminal.hangUp();
            break;
        case Port::Pipe:
            drained = pipeWrite.get();
            break;
        case Port::Closed: {
            // `gone` closes its duplicate at the end of this block, leaving `drained` a number
            // that no longer refers to an open descriptor.
            const Descriptor gone(::dup(device.get()));
            drained = gone.get();
            break;
        }
        }
        QCOMPARE(drainOutput(drained, 10s), failure);
    }
};

QTEST_GUILESS_MAIN(OutputDrainTest)
#include "OutputDrainTest.moc"
