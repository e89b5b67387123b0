/*
 * Pins down the text protocol of the simulated indicator: its exact replies, how it keeps settings
 * and firmware records, and how it behaves as a link opens, closes or drops. Line owns an
 * indicator on a given QSettings and records what it delivers; a test opens the port, sends a
 * command and compares the recorded pieces or the reply cut out of them. Output comes from the
 * event loop and not from inside write, so a reader must wait for the prompt. Opening the port
 * also acts as a start of the device, which reloads the saved settings and moves a firmware trial
 * on.
 */
#include "simulator/SimulatedIndicator.h"

#include "support/TestFirmwareImage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

using namespace quorvane;
using quorvane::testing::TestFirmwareImage;

namespace {

// The lines stand in the order get config prints them, and tests pick them by position: 0
// thresholds, 1 colors, 2 brightness, 3 averaging, 4 smoothing. A new line in the middle would
// shift those indexes.
const QStringList defaultConfig{
    QStringLiteral("thresholds (dBA): orange=60.0 red=70.0 max=80.0"),
    QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#FF0000"),
    QStringLiteral("brightness: 16 (0..31)"),
    QStringLiteral("mic averaging: 36 windows (~3.6 s), range 1..64"),
    QStringLiteral("color smoothing: 0.10 per cycle (~4.4 s fade), range 0.01..1.00"),
};

// The reply to fw info on an empty store. Tests reuse entries 0 to 2 by position and build the
// staged and boot lines anew when an upload changes them.
const QStringList defaultFirmwareInfo{
    QStringLiteral("fw running: version=0.0.9 security=1 size=191932"),
    QStringLiteral("fw state: confirmed trials=0/3"),
    QStringLiteral("fw golden: none"),
    QStringLiteral("fw staged: none"),
    QStringLiteral("fw boot: version=1.0 minsecurity=1 key=development managed=yes pending=no chunk=1024"),
};

const auto identity = QStringLiteral("QUORVANE id=E66038B713578C2A fw=0.0.9");

// The first duration is the warm-up before dba gives a level, here none. The second is the delay
// between fw install and the restart, short enough to wait for and long enough for the reply to
// get out first.
SimulatedTiming quickTiming() {
    return {std::chrono::milliseconds(0), std::chrono::milliseconds(50)};
}

// With a fixed value the level moves by the same step at each reading, so its course can be worked
// out by hand.
RandomSource constantRandom(double value) {
    return [value] { return value; };
}

// A settings store in a file of its own.
struct TempStore {
    // The folder is declared first because the settings take their path from it. Destruction runs
    // the other way, so the settings write their last changes while the folder still exists.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("store.ini")), QSettings::IniFormat};
};

// The indicator with everything it delivers recorded, piece by piece.
class Line {
public:
    // The callbacks capture this, so a Line must not be copied or moved. They are set in the
    // constructor body, when both lists already exist, and before a test can open the port. The
    // default random value of 0.5 gives a small upward drift.
    explicit Line(QSettings& store, SimulatedTiming timing = quickTiming(),
                  RandomSource random = constantRandom(0.5))
        : indicator(store, timing, std::move(random)) {
        indicator.onOutput([this](const QString& piece) { pieces << piece; });
        indicator.onDropped([this](const QString& reason) { drops << reason; });
    }

    // Writes `text` and returns all that was delivered once `prompts` prompts have come.
    QString exchange(const QString& text, int prompts = 1) {
        // Dropping what came earlier makes the result the answer to this text alone. The wait
        // counts pieces that equal the prompt exactly, so it relies on the prompt being delivered
        // as a piece of its own.
        pieces.clear();
        indicator.write(text);
        // A missing prompt shows as a mismatch in the caller's comparison.
        std::ignore = QTest::qWaitFor([&] { return pieces.count(QStringLiteral("> ")) >= prompts; }, 10000);
        return pieces.join(QString());
    }

    QString command(const QString& line) { return exchange(line + QLatin1Char('\n')); }

    // The reply lines to `line`, without echo, line ends and prompt.
    QStringList reply(const QString& line) {
        command(line);
        // The bare line end is the one that closes the echo, since a reply line carries its line
        // end within its own piece. For id the pieces are i, d, the line end, the identity and the
        // prompt: the line end is at 2, the prompt at 4, and the one piece between them is the
        // reply.
        const auto lineEnd = pieces.indexOf(QStringLiteral("\r\n"));
        const auto prompt = pieces.lastIndexOf(QStringLiteral("> "));
        if (lineEnd < 0 || prompt < lineEnd) {
            // The marker shows the pieces that did arrive, so a timeout reads as a clear mismatch
            // and is not confused with an empty reply.
            return {QStringLiteral("<no complete reply: %1>").arg(pieces.join(u'|'))};
        }
        QString text = pieces.mid(lineEnd + 1, prompt - lineEnd - 1).join(QString());
        if (text.endsWith(QStringLiteral("\r\n"))) {
            // Without this the split would add an empty last line to the reply.
            text.chop(2);
        }
        return text.isEmpty() ? QStringList{} : text.split(QStringLiteral("\r\n"));
    }

    // Joining with a plain newline lets a reply of several lines be compared as one string, as the
    // rows that query the whole config do.
    QString replyText(const QString& line) { return reply(line).join(u'\n'); }

    SimulatedIndicator indicator;
    QStringList pieces;
    QStringList drops;
};

// The expected raw text of a command that is echoed. The echo is the command as typed, spaces
// included, and the prompt has no line end. An empty command without reply lines gives a line end
// and the prompt.
QString framed(const QString& command, const QStringList& lines) {
    QString text = command + QStringLiteral("\r\n");
    for (const auto& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text + QStringLiteral("> ");
}

// The first arg call fills %1 and %2 together; those after it take the lowest number left, so
// security lands in %3 and size in %4.
QString slotLine(const QString& name, const QString& version, int security, int size) {
    return QStringLiteral("fw %1: version=%2 security=%3 size=%4").arg(name, version).arg(security).arg(size);
}

// The two values that firmware operations change are parameters: the minimum rises on a confirmed
// install, and pending turns to yes when an image is staged.
QString bootLine(int minSecurity, bool pending) {
    return QStringLiteral(
               "fw boot: version=1.0 minsecurity=%1 key=development managed=yes pending=%2 chunk=1024")
        .arg(minSecurity)
        .arg(pending ? QStringLiteral("yes") : QStringLiteral("no"));
}

// At 3000 bytes the image takes three chunks of 1024, 1024 and 952 bytes. Its security version 2
// lies above the initial minimum of 1, so it is accepted and a later confirmation has something to
// raise.
const auto image = TestFirmwareImage::make(QStringLiteral("1.2.3"), 2, 3000);

} // namespace

class SimulatedIndicatorTest : public QObject {
    Q_OBJECT

    // Uploads `image`, stages and installs it, and waits until the indicator drops the link.
    static void installImage(Line& line) {
        // Needs an open link. A failed check returns from this helper but not from the test that
        // called it, so callers ask currentTestFailed before they go on. Declared ahead of the
        // slots section, it is not run as a test itself.
        QCOMPARE(line.replyText(image.beginCommand()), QStringLiteral("fw ready: size=3000 chunk=1024"));
        for (const auto& data : image.dataCommands()) {
            QVERIFY(line.replyText(data).startsWith(QStringLiteral("fw ok: ")));
        }
        QCOMPARE(line.replyText(QStringLiteral("fw end")),
                 QStringLiteral("fw staged: version=1.2.3 security=2 size=3000 pending=yes"));
        QCOMPARE(line.replyText(QStringLiteral("fw install")), QStringLiteral("fw installing"));
        // The drop list is not cleared between commands, so this comparison holds for one install
        // per Line. The link is down afterwards, and the new image takes over at the caller's next
        // open.
        QTRY_COMPARE_WITH_TIMEOUT(
            line.drops, QStringList{QStringLiteral("device is rebooting to install firmware")}, 10000);
        QVERIFY(!line.indicator.isOpen());
    }

private Q_SLOTS:
    void answersCommandsWithEchoLinesAndPrompt_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("lines");

        // Builds the reply for a line the indicator does not know. It is quoted without outer
        // spaces, while spaces inside it stay as typed.
        const auto unknown = [](const QString& line) {
            return QStringList{QStringLiteral("unknown command: \"%1\" (type 'help')").arg(line)};
        };
        const QStringList ledUsage{QStringLiteral("usage: led demo | led auto | led #RRGGBB")};
        const QStringList getUsage{
            QStringLiteral("usage: get config | thresholds | colors | brightness | averaging | smoothing")};
        const QStringList fwUsage{QStringLiteral(
            "usage: fw info | begin <b64> | data <b64> <crc> | end | install | confirm | abort")};

        QTest::newRow("empty line") << QString() << QStringList{};
        // Spaces alone count as an empty line: they are echoed and a prompt follows, with no
        // complaint about an unknown command.
        QTest::newRow("blank line") << QStringLiteral("   ") << QStringList{};
        QTest::newRow("id") << QStringLiteral("id") << QStringList{identity};
        // The echo keeps the odd spacing, but the first word alone decides the command, and id
        // takes no notice of what follows.
        QTest::newRow("id ignores its argument") << QStringLiteral("  id   now ") << QStringList{identity};
        QTest::newRow("version") << QStringLiteral("version")
                                 << QStringList{QStringLiteral("Quorvane v0.0.9")};
        QTest::newRow("battery") << QStringLiteral("battery")
                                 << QStringList{QStringLiteral("battery: 3.914 V, 78.5 %, discharging")};
        QTest::newRow("help is unknown") << QStringLiteral("help") << unknown(QStringLiteral("help"));
        QTest::newRow("words compare with case") << QStringLiteral("ID") << unknown(QStringLiteral("ID"));
        QTest::newRow("unknown names the trimmed line")
            << QStringLiteral(" make  coffee ") << unknown(QStringLiteral("make  coffee"));
        QTest::newRow("led demo") << QStringLiteral("led demo")
                                  << QStringList{QStringLiteral("led: playing demo")};
        QTest::newRow("led auto") << QStringLiteral("led auto")
                                  << QStringList{QStringLiteral("led: live sound-level colors")};
        // The reply gives the colour in upper case whatever was typed. One leading hash is
        // optional, as the next row shows.
        QTest::newRow("led with hash")
            << QStringLiteral("led #ff5a00")
            << QStringList{QStringLiteral("led: holding #FF5A00 ('led auto' to resume)")};
        QTest::newRow("led without hash")
            << QStringLiteral("led 00ff7F")
            << QStringList{QStringLiteral("led: holding #00FF7F ('led auto' to resume)")};
        QTest::newRow("led alone") << QStringLiteral("led") << ledUsage;
        QTest::newRow("led five digits") << QStringLiteral("led #12345") << ledUsage;
        // One hash is taken off, and the one left over makes this no valid six-digit colour.
        QTest::newRow("led two hashes") << QStringLiteral("led ##123456") << ledUsage;
        QTest::newRow("led colour name") << QStringLiteral("led red") << ledUsage;
        // Unlike id, the led words have to stand alone: demo with a further word is refused.
        QTest::newRow("led demo with more") << QStringLiteral("led demo now") << ledUsage;
        QTest::newRow("get config") << QStringLiteral("get config") << defaultConfig;
        QTest::newRow("get thresholds") << QStringLiteral("get thresholds") << QStringList{defaultConfig[0]};
        QTest::newRow("get colors") << QStringLiteral("get colors") << QStringList{defaultConfig[1]};
        QTest::newRow("get brightness") << QStringLiteral("get brightness") << QStringList{defaultConfig[2]};
        QTest::newRow("get averaging") << QStringLiteral("get averaging") << QStringList{defaultConfig[3]};
        QTest::newRow("get smoothing") << QStringLiteral("get smoothing") << QStringList{defaultConfig[4]};
        QTest::newRow("get alone") << QStringLiteral("get") << getUsage;
        QTest::newRow("get with case") << QStringLiteral("get Config") << getUsage;
        // get likewise matches its whole argument, so trailing words bring the usage line and not
        // the config.
        QTest::newRow("get config with more") << QStringLiteral("get config now") << getUsage;
        QTest::newRow("fw alone") << QStringLiteral("fw") << fwUsage;
        QTest::newRow("fw unknown") << QStringLiteral("fw flash") << fwUsage;
        QTest::newRow("fw info") << QStringLiteral("fw info") << defaultFirmwareInfo;
        // The error for data without a transfer carries a hint to begin first. The one for end in
        // the next row does not, so the two texts must not be merged.
        QTest::newRow("fw data first")
            << QStringLiteral("fw data AAAA 0")
            << QStringList{QStringLiteral("fw error: no transfer in progress ('fw begin' first)")};
        QTest::newRow("fw end first")
            << QStringLiteral("fw end") << QStringList{QStringLiteral("fw error: no transfer in progress")};
        // Aborting is answered the same way whether a transfer is open or not, so a client may
        // send it to reach a known state.
        QTest::newRow("fw abort") << QStringLiteral("fw abort") << QStringList{QStringLiteral("fw aborted")};
        QTest::newRow("fw install unstaged")
            << QStringLiteral("fw install")
            << QStringList{QStringLiteral("fw error: nothing staged to install")};
        QTest::newRow("fw confirm at rest")
            << QStringLiteral("fw confirm") << QStringList{QStringLiteral("fw confirmed")};
        // A missing argument is handled as an empty header and gives the same error as one that is
        // not an image.
        QTest::newRow("fw begin alone")
            << QStringLiteral("fw begin") << QStringList{QStringLiteral("fw error: not a firmware image")};
        QTest::newRow("save") << QStringLiteral("save") << QStringList{QStringLiteral("saved")};
    }

    void answersCommandsWithEchoLinesAndPrompt() {
        QFETCH(QString, command);
        QFETCH(QStringList, lines);
        // Each row gets a store and an indicator of its own, so the save row cannot influence
        // another.
        TempStore store;
        Line line(store.settings);
        line.indicator.open(QStringLiteral("MOCK0"));
        // Compares the raw text and not the cut-out reply, which covers the echo, the line ends
        // and the prompt too.
        QCOMPARE(line.command(command), framed(command, lines));
    }

    void deliversEachEmissionAsOnePieceAfterTheWrite() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        line.indicator.write(QStringLiteral("id\n"));
        // The event loop has not run since the write, so a piece here would mean a callback made
        // from inside write, which callers do not expect.
        QVERIFY2(line.pieces.isEmpty(), "nothing is delivered inside write");
        // Five pieces are due: one for each of the two typed characters, the line end, the reply
        // line with its own line end, and the prompt.
        QTRY_COMPARE_WITH_TIMEOUT(line.pieces.size(), 5, 10000);
        QCOMPARE(line.pieces, (QStringList{QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("\r\n"),
                                           identity + QStringLiteral("\r\n"), QStringLiteral("> ")}));
    }

    void crLfLineEndsGiveTwoPrompts() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        // The carriage return already ends the command. The line feed then ends an empty line,
        // which adds a bare line end and a second prompt, so the helper has to wait for two.
        line.exchange(QStringLiteral("id\r\n"), 2);
        QCOMPARE(line.pieces, (QStringList{QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("\r\n"),
                                           identity + QStringLiteral("\r\n"), QStringLiteral("> "),
                                           QStringLiteral("\r\n"), QStringLiteral("> ")}));
    }

    void aCommandMayArriveInPieces() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        // No line end yet, so these characters are echoed and held until the rest arrives. The
        // echo may come before or after exchange clears the pieces without an event loop turn
        // between them, so the whole word is still seen.
        line.indicator.write(QStringLiteral("ver"));
        QCOMPARE(line.exchange(QStringLiteral("sion\n")), QStringLiteral("version\r\nQuorvane v0.0.9\r\n> "));
    }

    void setAppliesAtOnceOrRefusesAndChangesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("stateAfter");

        // The hint belongs to the reply that accepts a change. The get query prints the value
        // without it.
        const auto persist = QStringLiteral(" ('save' to persist)");
        const auto thresholds = QStringLiteral("thresholds (dBA): orange=%1 red=%2 max=%3");
        const auto colors = QStringLiteral("colors: green=#%1 orange=#%2 red=#%3 max=#%4");
        const auto setUsage =
            QStringLiteral("usage: set threshold N V | set color N #RRGGBB | set brightness N | "
                           "set averaging N | set smoothing V");

        QTest::newRow("threshold") << QStringLiteral("set threshold orange 65")
                                   << QStringLiteral("set threshold orange = 65.0 dBA") + persist
                                   << QStringLiteral("thresholds") << thresholds.arg("65.0", "70.0", "80.0");
        // Parsing stops after the number at the start, so a unit behind it does no harm. Text
        // ahead of the number is refused, as the row with dB65 shows.
        QTest::newRow("threshold number at start")
            << QStringLiteral("set threshold red 65.5dB")
            << QStringLiteral("set threshold red = 65.5 dBA") + persist << QStringLiteral("thresholds")
            << thresholds.arg("60.0", "65.5", "80.0");
        // 72.25 is exact in binary, so this is a true tie. Rounding up gives 72.3, where rounding
        // to even would print 72.2.
        QTest::newRow("threshold halfway goes up")
            << QStringLiteral("set threshold max 72.25")
            << QStringLiteral("set threshold max = 72.3 dBA") + persist << QStringLiteral("thresholds")
            << thresholds.arg("60.0", "70.0", "72.3");
        // The upper limit itself is allowed; 130.1 is refused further down.
        QTest::newRow("threshold upper bound")
            << QStringLiteral("set threshold max 130")
            << QStringLiteral("set threshold max = 130.0 dBA") + persist << QStringLiteral("thresholds")
            << thresholds.arg("60.0", "70.0", "130.0");
        // Orange at 95 lies above red at 70 and is still accepted. The order of the thresholds is
        // up to whoever sets them.
        QTest::newRow("thresholds are not compared")
            << QStringLiteral("set threshold orange 95")
            << QStringLiteral("set threshold orange = 95.0 dBA") + persist << QStringLiteral("thresholds")
            << thresholds.arg("95.0", "70.0", "80.0");
        QTest::newRow("threshold with exponent")
            << QStringLiteral("set threshold orange 1e2")
            << QStringLiteral("set threshold orange = 100.0 dBA") + persist << QStringLiteral("thresholds")
            << thresholds.arg("100.0", "70.0", "80.0");
        QTest::newRow("colour") << QStringLiteral("set color green #00ff7f")
                                << QStringLiteral("set color green = #00FF7F") + persist
                                << QStringLiteral("colors")
                                << colors.arg("00FF7F", "FF5A00", "FF0000", "FF0000");
        // One hash is removed wherever it stands, so 12#3456 becomes 123456 and passes as six
        // digits.
        QTest::newRow("colour loses its first hash anywhere")
            << QStringLiteral("set color max 12#3456") << QStringLiteral("set color max = #123456") + persist
            << QStringLiteral("colors") << colors.arg("00FF00", "FF5A00", "FF0000", "123456");
        QTest::newRow("colour without hash")
            << QStringLiteral("set color orange a0b1c2")
            << QStringLiteral("set color orange = #A0B1C2") + persist << QStringLiteral("colors")
            << colors.arg("00FF00", "A0B1C2", "FF0000", "FF0000");
        // The fraction is cut off and not rounded: 20.7 gives 20.
        QTest::newRow("brightness integer at start")
            << QStringLiteral("set brightness 20.7") << QStringLiteral("set brightness = 20") + persist
            << QStringLiteral("brightness") << QStringLiteral("brightness: 20 (0..31)");
        // Zero is a valid brightness and must not be mistaken for a missing number.
        QTest::newRow("brightness zero")
            << QStringLiteral("set brightness 0") << QStringLiteral("set brightness = 0") + persist
            << QStringLiteral("brightness") << QStringLiteral("brightness: 0 (0..31)");
        // A window lasts about a tenth of a second, so 8 windows are shown as 0.8 s and the
        // default 36 as 3.6 s.
        QTest::newRow("averaging") << QStringLiteral("set averaging 8")
                                   << QStringLiteral("set averaging = 8 windows (~0.8 s)") + persist
                                   << QStringLiteral("averaging")
                                   << QStringLiteral("mic averaging: 8 windows (~0.8 s), range 1..64");
        QTest::newRow("averaging maximum")
            << QStringLiteral("set averaging 64")
            << QStringLiteral("set averaging = 64 windows (~6.4 s)") + persist << QStringLiteral("averaging")
            << QStringLiteral("mic averaging: 64 windows (~6.4 s), range 1..64");
        // The value is printed as 0.13, but the fade still follows 0.125. The printed times fit
        // ln(0.01) / ln(1 - v) tenths of a second: 0.125 gives 34.5 tenths, shown as 3.4 s, where
        // 0.13 would give 3.3 s. So the value is kept unrounded.
        QTest::newRow("smoothing halfway goes up")
            << QStringLiteral("set smoothing 0.125")
            << QStringLiteral("set smoothing = 0.13 (~3.4 s fade)") + persist << QStringLiteral("smoothing")
            << QStringLiteral("color smoothing: 0.13 per cycle (~3.4 s fade), range 0.01..1.00");
        // By the same reckoning 0.01 needs about 458 tenths of a second, hence 45.8 s.
        QTest::newRow("smoothing slowest")
            << QStringLiteral("set smoothing 0.01")
            << QStringLiteral("set smoothing = 0.01 (~45.8 s fade)") + persist << QStringLiteral("smoothing")
            << QStringLiteral("color smoothing: 0.01 per cycle (~45.8 s fade), range 0.01..1.00");
        // At 1 the colour jumps to its target in one go. The logarithm of zero lies behind this
        // row, so it also checks that the time comes out as a plain 0.0.
        QTest::newRow("smoothing instant")
            << QStringLiteral("set smoothing 1")
            << QStringLiteral("set smoothing = 1.00 (~0.0 s fade)") + persist << QStringLiteral("smoothing")
            << QStringLiteral("color smoothing: 1.00 per cycle (~0.0 s fade), range 0.01..1.00");

        // Adds a row whose command must be refused, and looks up the default line of the queried
        // field as the state expected afterwards. A query outside these five keys would expect an
        // empty string, so rows that ask for the whole config are written out below.
        const auto refused = [&](const char* name, const char* command, const char* reply,
                                 const char* query) {
            const QHash<QString, QString> defaults{{QStringLiteral("thresholds"), defaultConfig[0]},
                                                   {QStringLiteral("colors"), defaultConfig[1]},
                                                   {QStringLiteral("brightness"), defaultConfig[2]},
                                                   {QStringLiteral("averaging"), defaultConfig[3]},
                                                   {QStringLiteral("smoothing"), defaultConfig[4]}};
            QTest::newRow(name) << QString::fromUtf8(command) << QString::fromUtf8(reply)
                                << QString::fromUtf8(query) << defaults.value(QString::fromUtf8(query));
        };
        refused("threshold name", "set threshold blue 60", "threshold name must be orange|red|max",
                "thresholds");
        // Names are compared with case, so Orange is no threshold name.
        refused("threshold name case", "set threshold Orange 60", "threshold name must be orange|red|max",
                "thresholds");
        refused("threshold missing value", "set threshold orange", "threshold value must be a number (dBA)",
                "thresholds");
        // No number stands at the start, so this reads the same as a missing value and not as one
        // out of range.
        refused("threshold not a number", "set threshold orange dB65",
                "threshold value must be a number (dBA)", "thresholds");
        // 29.9 is just below the lowest level allowed, 30.
        refused("threshold too low", "set threshold orange 29.9", "threshold out of range (30..130 dBA)",
                "thresholds");
        refused("threshold too high", "set threshold max 130.1", "threshold out of range (30..130 dBA)",
                "thresholds");
        refused("colour name", "set color pink #000000", "color name must be green|orange|red|max", "colors");
        refused("colour missing", "set color green", "color must be #RRGGBB hex", "colors");
        // One of the two hashes is removed and the other is left over, so the rest is not six hex
        // digits.
        refused("colour two hashes", "set color green ##00FF00", "color must be #RRGGBB hex", "colors");
        refused("colour five digits", "set color green #00FF0", "color must be #RRGGBB hex", "colors");
        refused("colour not hex", "set color green #00FG00", "color must be #RRGGBB hex", "colors");
        refused("brightness missing", "set brightness", "brightness must be a number (0..31)", "brightness");
        refused("brightness word", "set brightness bright", "brightness must be a number (0..31)",
                "brightness");
        // The first value past the limit of 31, refused and not clamped to it.
        refused("brightness above", "set brightness 32", "brightness out of range (0..31)", "brightness");
        refused("brightness far above", "set brightness 40", "brightness out of range (0..31)", "brightness");
        // A minus sign is part of a number, so the complaint is about the range and not about a
        // missing number.
        refused("brightness negative", "set brightness -1", "brightness out of range (0..31)", "brightness");
        refused("averaging missing", "set averaging", "averaging must be a number (1..64 windows)",
                "averaging");
        // Zero windows would leave nothing to average, and the lower limit of 1 keeps it out.
        refused("averaging zero", "set averaging 0", "averaging out of range (1..64 windows, ~0.1 s each)",
                "averaging");
        refused("averaging above", "set averaging 65", "averaging out of range (1..64 windows, ~0.1 s each)",
                "averaging");
        refused("smoothing word", "set smoothing x", "smoothing must be a number (0.01..1.00)", "smoothing");
        // 0.009 would print as 0.01, which is allowed. That it is refused shows the range is
        // checked before rounding.
        refused("smoothing below", "set smoothing 0.009",
                "smoothing out of range (0.01..1.00; lower = slower fade)", "smoothing");
        refused("smoothing above", "set smoothing 1.01",
                "smoothing out of range (0.01..1.00; lower = slower fade)", "smoothing");
        // No field is named here, so the whole config is queried to show that none of it moved.
        QTest::newRow("set alone") << QStringLiteral("set") << setUsage << QStringLiteral("config")
                                   << defaultConfig.join(u'\n');
        QTest::newRow("set unknown field") << QStringLiteral("set volume 3") << setUsage
                                           << QStringLiteral("config") << defaultConfig.join(u'\n');
        // Field names are compared with case as well, and a wrong one brings the general usage
        // line.
        QTest::newRow("set field case") << QStringLiteral("set Brightness 3") << setUsage
                                        << QStringLiteral("config") << defaultConfig.join(u'\n');
    }

    void setAppliesAtOnceOrRefusesAndChangesNothing() {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        QFETCH(QString, query);
        QFETCH(QString, stateAfter);
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(command), reply);
        // The query goes over the same open link and without a save, so it shows the value in use
        // and not the stored one.
        QCOMPARE(line.replyText(QStringLiteral("get ") + query), stateAfter);
    }

    void dbaWarmsUpAfterEachOpen() {
        TempStore store;
        // A warm-up of one hour cannot end while the test runs, so the first reading is certain to
        // fall within it.
        Line line(store.settings, SimulatedTiming{std::chrono::hours(1), std::chrono::milliseconds(400)});
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(QStringLiteral("dba")), QStringLiteral("dba: warming up..."));
    }

    void dbaWandersWithinItsBounds() {
        TempStore store;
        // An empty source leaves the indicator to its own random numbers, so this test checks the
        // bounds and not exact levels.
        Line line(store.settings, quickTiming(), RandomSource{});
        line.indicator.open(std::nullopt);
        const QRegularExpression form(QStringLiteral("^dba: (\\d+\\.\\d) dBA$"));
        for (int reading = 0; reading < 50; ++reading) {
            const auto text = line.replyText(QStringLiteral("dba"));
            const auto match = form.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            const double level = match.captured(1).toDouble();
            // These are the limits where the drift tests find the level held. Fifty readings give
            // it room to move but need not reach either end.
            QVERIFY2(level >= 38 && level <= 95, qPrintable(text));
        }
    }

    void levelDriftFollowsTheRandomSourceAndAveraging_data() {
        QTest::addColumn<double>("random");
        QTest::addColumn<int>("averaging");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QString>("last");
        // From 58: each reading adds (r - 0.45) * 6 / max(1, averaging / 8).
        QTest::newRow("default averaging") << 0.95 << 36 << 1 << QStringLiteral("dba: 58.7 dBA");
        // Here (0.95 - 0.45) * 6 is 3, divided by 64 / 8 = 8, which adds 0.375 to 58 and prints as
        // 58.4.
        QTest::newRow("heavy averaging moves less") << 0.95 << 64 << 1 << QStringLiteral("dba: 58.4 dBA");
        // 4 / 8 would be 0.5 and double the step. The divisor stops at 1, so the full 3 is added.
        QTest::newRow("light averaging divides by one") << 0.95 << 4 << 1 << QStringLiteral("dba: 61.0 dBA");
        // With a random value of 0 the step is -2.7, and two readings lead from 58 to 52.6. The
        // start level is part of the sum already at the first reading.
        QTest::newRow("downward") << 0.0 << 8 << 2 << QStringLiteral("dba: 52.6 dBA");
        // The step is 0.549 * 6 = 3.294, so the level passes 95 at the twelfth reading and must
        // stay there for the rest.
        QTest::newRow("held at the top") << 0.999 << 1 << 20 << QStringLiteral("dba: 95.0 dBA");
        // Steps of -2.7 pass 38 at the eighth reading, well within the twenty.
        QTest::newRow("held at the bottom") << 0.0 << 1 << 20 << QStringLiteral("dba: 38.0 dBA");
    }

    void levelDriftFollowsTheRandomSourceAndAveraging() {
        QFETCH(double, random);
        QFETCH(int, averaging);
        QFETCH(int, readings);
        QFETCH(QString, last);
        TempStore store;
        Line line(store.settings, quickTiming(), constantRandom(random));
        line.indicator.open(std::nullopt);
        // Set before the first reading, since the averaging decides how large each step is.
        line.command(QStringLiteral("set averaging %1").arg(averaging));
        QString reading;
        for (int index = 0; index < readings; ++index) {
            reading = line.replyText(QStringLiteral("dba"));
        }
        // Comparing the last reading alone is enough, because it is right only if the steps before
        // it added up.
        QCOMPARE(reading, last);
    }

    void unsavedSettingsAreLostAtTheNextOpen() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        line.command(QStringLiteral("set averaging 8"));
        // The port is opened again without a close. That counts as a restart too and goes back to
        // the stored settings, here none, so the default returns.
        line.indicator.open(QStringLiteral("MOCK0"));
        QCOMPARE(line.replyText(QStringLiteral("get averaging")), defaultConfig[3]);
    }

    void savedSettingsSurviveANewIndicator() {
        TempStore store;
        {
            Line line(store.settings);
            line.indicator.open(std::nullopt);
            line.command(QStringLiteral("set brightness 20"));
            line.command(QStringLiteral("set color max #123456"));
            QCOMPARE(line.replyText(QStringLiteral("save")), QStringLiteral("saved"));
            // Changed after the save and not saved again, so the later indicator must come up with
            // 20 and not 25.
            line.command(QStringLiteral("set brightness 25"));
        }
        // The first Line is gone by now, so what this one knows can only have come through the
        // store.
        Line later(store.settings);
        later.indicator.open(std::nullopt);
        QCOMPARE(later.reply(QStringLiteral("get config")),
                 (QStringList{defaultConfig[0],
                              QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#123456"),
                              QStringLiteral("brightness: 20 (0..31)"), defaultConfig[3], defaultConfig[4]}));
    }

    void saveFailsWhenTheStoreCannotBeWritten_data() {
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("brightnessAfterOpen");
        // An empty string means that no record is written first, so the open after the failed save
        // has to fall back to the default brightness.
        QTest::newRow("nothing stored before") << QString() << defaultConfig[2];
        QTest::newRow("earlier record kept")
            << QStringLiteral("{\"brightness\":18}") << QStringLiteral("brightness: 18 (0..31)");
    }

    void saveFailsWhenTheStoreCannotBeWritten() {
        QFETCH(QString, storedBefore);
        QFETCH(QString, brightnessAfterOpen);
        QTemporaryDir dir;
        // A folder that is a regular file cannot hold the store, whoever runs the test.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Building a QSettings on such a path succeeds; the failure shows when it tries to write.
        // The indicator therefore has to check the outcome of the write before it answers.
        QSettings unwritable(dir.filePath(QStringLiteral("blocker/store.ini")), QSettings::IniFormat);
        if (!storedBefore.isEmpty()) {
            // The record stays in the memory of the QSettings, where the indicator can read it
            // although it cannot reach the disk.
            unwritable.setValue(QStringLiteral("quorvane.simulated.config"), storedBefore);
        }
        Line line(unwritable);
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(QStringLiteral("id")), identity);
        line.command(QStringLiteral("set brightness 20"));
        QCOMPARE(line.replyText(QStringLiteral("save")), QStringLiteral("save failed"));
        // A failed save does not undo the setting in use, which stays at 20 until the next open.
        QCOMPARE(line.replyText(QStringLiteral("get brightness")), QStringLiteral("brightness: 20 (0..31)"));
        line.indicator.open(std::nullopt);
        // QSettings hands back a value that was set even when writing it failed. To get 16 or 18
        // here and not 20, the failed save must have put the earlier record back, or removed the
        // new one.
        QCOMPARE(line.replyText(QStringLiteral("get brightness")), brightnessAfterOpen);
    }

    void storedRecordsLayOverDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("lines");
        const auto config = QStringLiteral("quorvane.simulated.config");
        const auto firmware = QStringLiteral("quorvane.simulated.firmware");

        // A copy of the defaults with one line replaced, so the row also checks that the four
        // fields absent from the record keep their values.
        auto brighter = defaultConfig;
        brighter[2] = QStringLiteral("brightness: 20 (0..31)");
        QTest::newRow("one stored field")
            << config << QStringLiteral("{\"brightness\":20}") << QStringLiteral("get config") << brighter;
        // Text that does not parse as JSON counts as no record at all. The next row does the same
        // for JSON that parses but is an array.
        QTest::newRow("unreadable text")
            << config << QStringLiteral("{brightness") << QStringLiteral("get config") << defaultConfig;
        QTest::newRow("not an object")
            << config << QStringLiteral("[20]") << QStringLiteral("get config") << defaultConfig;
        // Shows that a bad field is dropped alone: brightness holds a word and keeps 16, while
        // averaging from the same record is taken over.
        auto averaged = defaultConfig;
        averaged[3] = QStringLiteral("mic averaging: 8 windows (~0.8 s), range 1..64");
        QTest::newRow("field of the wrong kind keeps its default")
            << config << QStringLiteral("{\"brightness\":\"bright\",\"averaging\":8}")
            << QStringLiteral("get config") << averaged;
        // Values no command could have set keep their defaults too: the interpreter's arithmetic
        // never meets them.
        QTest::newRow("settings outside what a command accepts")
            << config
            << QStringLiteral("{\"averaging\":2147483647,\"brightness\":-1,\"threshOrange\":500,"
                              "\"threshRed\":29.9,\"smoothing\":0,\"colorOrange\":\"FF5A00AA\","
                              "\"colorRed\":\"GG0000\"}")
            << QStringLiteral("get config") << defaultConfig;
        // A stored colour goes through the same steps as a typed one: the hash is removed and the
        // digits turn to upper case, so #abcdef is shown as #ABCDEF.
        auto lowerCaseColour = defaultConfig;
        lowerCaseColour[1] = QStringLiteral("colors: green=#00FF00 orange=#FF5A00 red=#FF0000 max=#ABCDEF");
        QTest::newRow("a stored colour is read as a typed one")
            << config << QStringLiteral("{\"colorMax\":\"#abcdef\"}") << QStringLiteral("get config")
            << lowerCaseColour;
        // 9223372036854775808 is one more than a signed 64-bit integer can hold. The bad counts
        // fall back field by field, and the version beside them is kept. Inside the running image
        // they become 0, not the 1 and 191932 of the default image, while the minimum security
        // version returns to its default 1.
        QTest::newRow("firmware counts beyond a 64-bit integer")
            << firmware
            << QStringLiteral("{\"trials\":9223372036854775808,\"minSecurityVersion\":9223372036854775808,"
                              "\"running\":{\"version\":\"1.4.0\",\"securityVersion\":9223372036854775808,"
                              "\"imageSize\":9223372036854775808}}")
            << QStringLiteral("fw info")
            << QStringList{slotLine(QStringLiteral("running"), QStringLiteral("1.4.0"), 0, 0),
                           QStringLiteral("fw state: confirmed trials=0/3"),
                           QStringLiteral("fw golden: none"), QStringLiteral("fw staged: none"),
                           bootLine(1, false)};
        // 4294967296 is one past the 32-bit range, 2.5 is no whole number and 1044481 is one byte
        // above the largest image accepted. The unknown state reads as confirmed and the negative
        // trial count as 0.
        QTest::newRow("firmware values no header carries")
            << firmware
            << QStringLiteral("{\"state\":\"bricked\",\"trials\":-1,\"minSecurityVersion\":4294967296,"
                              "\"running\":{\"version\":\"1.4.0\",\"securityVersion\":2.5,"
                              "\"imageSize\":1044481}}")
            << QStringLiteral("fw info")
            << QStringList{slotLine(QStringLiteral("running"), QStringLiteral("1.4.0"), 0, 0),
                           QStringLiteral("fw state: confirmed trials=0/3"),
                           QStringLiteral("fw golden: none"), QStringLiteral("fw staged: none"),
                           bootLine(1, false)};
        // A stored null differs from a missing field: it means that there is no running image, and
        // the version reads 0.0.0 where the default would give 0.0.9.
        QTest::newRow("no running image")
            << firmware << QStringLiteral("{\"running\":null}") << QStringLiteral("id")
            << QStringList{QStringLiteral("QUORVANE id=E66038B713578C2A fw=0.0.0")};
        // Values within range are taken as they are, and the fields absent from the record, such
        // as state and golden, keep their defaults.
        QTest::newRow("stored slots")
            << firmware
            << QStringLiteral("{\"running\":{\"version\":\"1.4.0\",\"securityVersion\":3,\"imageSize\":5000},"
                              "\"minSecurityVersion\":3}")
            << QStringLiteral("fw info")
            << QStringList{slotLine(QStringLiteral("running"), QStringLiteral("1.4.0"), 3, 5000),
                           QStringLiteral("fw state: confirmed trials=0/3"),
                           QStringLiteral("fw golden: none"), QStringLiteral("fw staged: none"),
                           bootLine(3, false)};
    }

    void storedRecordsLayOverDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, command);
        QFETCH(QStringList, lines);
        TempStore store;
        // Written before the indicator exists, as a device would find the record at its start.
        store.settings.setValue(key, stored);
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        QCOMPARE(line.reply(command), lines);
    }

    void writesWhileNotListeningAreDropped_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("closeAfterOpen");
        QTest::newRow("closed") << QStringLiteral("MOCK0") << true;
        // Opening MOCK1 succeeds but leaves nobody listening, so no close is needed for a write to
        // be lost.
        QTest::newRow("MOCK1 never answers") << QStringLiteral("MOCK1") << false;
    }

    void writesWhileNotListeningAreDropped() {
        QFETCH(QString, path);
        QFETCH(bool, closeAfterOpen);
        TempStore store;
        Line line(store.settings);
        line.indicator.open(path);
        if (closeAfterOpen) {
            line.indicator.close();
        }
        // Covers both rows: the link that was closed and the port that does not answer.
        QVERIFY(!line.indicator.isOpen());
        line.pieces.clear();
        line.indicator.write(QStringLiteral("id\n"));
        // Opening the answering port gives the dropped write a chance to show itself, in case it
        // was kept and not discarded.
        line.indicator.open(std::nullopt);
        // Deliveries keep their order, so anything the first write caused would come first.
        QCOMPARE(line.exchange(QStringLiteral("version\n")),
                 QStringLiteral("version\r\nQuorvane v0.0.9\r\n> "));
    }

    void opensReportThePort_data() {
        // The column type is optional because no path and a given path are separate cases for
        // open. The rows wrap their values so that the types match exactly.
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("likely");
        QTest::addColumn<bool>("listening");
        QTest::newRow("no path") << std::optional<QString>() << QStringLiteral("MOCK0") << true << true;
        QTest::newRow("MOCK0") << std::optional<QString>(QStringLiteral("MOCK0")) << QStringLiteral("MOCK0")
                               << true << true;
        QTest::newRow("MOCK1") << std::optional<QString>(QStringLiteral("MOCK1")) << QStringLiteral("MOCK1")
                               << false << false;
        // A path that looks real is not touched. Its name is reported back, and the indicator
        // treats it like MOCK1, as a port with something else on it.
        QTest::newRow("any other") << std::optional<QString>(QStringLiteral("/dev/ttyACM0"))
                                   << QStringLiteral("/dev/ttyACM0") << false << false;
    }

    void opensReportThePort() {
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, reported);
        QFETCH(bool, likely);
        QFETCH(bool, listening);
        TempStore store;
        Line line(store.settings);
        const auto info = line.indicator.open(path);
        // The path serves as the label too, unlike in the port listing, where a description is
        // added to it.
        QCOMPARE(info, (PortInfo{reported, reported, likely, std::nullopt, std::nullopt, std::nullopt}));
        QCOMPARE(line.indicator.isOpen(), listening);
    }

    void outputStillQueuedWhenTheLinkEndsIsNotDelivered() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        line.indicator.write(QStringLiteral("id\n"));
        // Close and reopen follow the write with no event loop turn between them, so the answer to
        // id is still queued. Checking at delivery whether the link is open would not be enough,
        // as it is open again by then; output has to belong to the link it was written on.
        line.indicator.close();
        line.indicator.open(std::nullopt);
        QCOMPARE(line.exchange(QStringLiteral("version\n")),
                 QStringLiteral("version\r\nQuorvane v0.0.9\r\n> "));
    }

    void transferCommands_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("replies");
        using testing::dataCommand;
        const auto begin = image.beginCommand();
        const auto data = image.dataCommands();
        // Wraps any header bytes in a begin command, so that rows can send broken or extreme
        // headers which the ready-made image does not have.
        const auto beginWith = [](const QByteArray& header) {
            return QStringLiteral("fw begin ") + QString::fromLatin1(header.toBase64());
        };
        const auto ready = QStringLiteral("fw ready: size=3000 chunk=1024");
        const auto noTransfer = QStringLiteral("fw error: no transfer in progress ('fw begin' first)");
        const auto notImage = QStringLiteral("fw error: not a firmware image");
        const auto sizeRange = QStringLiteral("fw error: image size out of range");

        // A changed copy: the sixth byte belongs to the mark that identifies an image, and the
        // rest of the header stays valid.
        auto wrongMagic = image.header;
        wrongMagic[5] = 'X';
        QTest::newRow("header not base64")
            << QStringList{QStringLiteral("fw begin @@@@")} << QStringList{notImage};
        // The header has to be 256 bytes exactly. This row is one short and the next one too long,
        // and both are refused before the fields are looked at.
        QTest::newRow("header of 255 bytes")
            << QStringList{beginWith(image.header.left(255))} << QStringList{notImage};
        QTest::newRow("header of 257 bytes")
            << QStringList{beginWith(image.header + '\0')} << QStringList{notImage};
        QTest::newRow("header without the magic")
            << QStringList{beginWith(wrongMagic)} << QStringList{notImage};
        // A size of 0 is refused at once, so a transfer that would be complete from the start
        // cannot be opened.
        QTest::newRow("empty image") << QStringList{beginWith(
                                            TestFirmwareImage::makeHeader(QStringLiteral("1"), 1, 0))}
                                     << QStringList{sizeRange};
        // 1044480 bytes, or 1020 full chunks, is the limit and still accepted. One byte more in
        // the next row is not.
        QTest::newRow("largest image")
            << QStringList{beginWith(TestFirmwareImage::makeHeader(QStringLiteral("1"), 1, 1044480))}
            << QStringList{QStringLiteral("fw ready: size=1044480 chunk=1024")};
        QTest::newRow("one byte too large")
            << QStringList{beginWith(TestFirmwareImage::makeHeader(QStringLiteral("1"), 1, 1044481))}
            << QStringList{sizeRange};
        // The minimum starts at 1, so security version 0 is too old. An image with an equal
        // version is accepted, as the largest-image row shows.
        QTest::newRow("security below the minimum")
            << QStringList{beginWith(TestFirmwareImage::makeHeader(QStringLiteral("1"), 0, 100))}
            << QStringList{QStringLiteral("fw error: older than the installed security version")};
        // The reply counts the bytes received so far. The last chunk has 952 bytes, which brings
        // the count from 2048 to 3000 and not to 3072.
        QTest::newRow("chunks counted")
            << QStringList{begin, data[0], data[1], data[2]}
            << QStringList{ready, QStringLiteral("fw ok: 1024/3000"), QStringLiteral("fw ok: 2048/3000"),
                           QStringLiteral("fw ok: 3000/3000")};
        // The checksum is the last eight characters of the command. Hex digits in upper case must
        // give the same value.
        QTest::newRow("checksum in upper case")
            << QStringList{begin, data[0].left(data[0].size() - 8) + data[0].right(8).toUpper()}
            << QStringList{ready, QStringLiteral("fw ok: 1024/3000")};
        // A chunk that cannot be read closes the transfer, so the valid chunk after it is refused
        // and the client has to begin again.
        QTest::newRow("invalid base64 ends the transfer")
            << QStringList{begin, QStringLiteral("fw data @@@@ 0"), data[0]}
            << QStringList{ready, QStringLiteral("fw error: chunk is not valid base64"), noTransfer};
        // The declared size is 1000 and the first chunk already has 1024 bytes, so it fails at
        // once. The small chunk after it would fit, but the transfer is gone.
        QTest::newRow("chunk past the size ends the transfer")
            << QStringList{beginWith(TestFirmwareImage::makeHeader(QStringLiteral("1"), 1, 1000)), data[0],
                           dataCommand(QByteArray(10, 'a'))}
            << QStringList{QStringLiteral("fw ready: size=1000 chunk=1024"),
                           QStringLiteral("fw error: chunk runs past the declared image size"), noTransfer};
        // Everything up to the checksum stays intact, so the mismatch is the one thing wrong with
        // the command. The end that follows finds no transfer to finish.
        QTest::newRow("checksum mismatch ends the transfer")
            << QStringList{begin, data[0].left(data[0].size() - 8) + QStringLiteral("00000000"),
                           QStringLiteral("fw end")}
            << QStringList{ready, QStringLiteral("fw error: chunk checksum mismatch"),
                           QStringLiteral("fw error: no transfer in progress")};
        // Cutting nine characters takes the space before the checksum too, so the command ends
        // after the data. A missing checksum is reported as a wrong one.
        QTest::newRow("missing checksum")
            << QStringList{begin, data[0].left(data[0].size() - 9)}
            << QStringList{ready, QStringLiteral("fw error: chunk checksum mismatch")};
        // Ending too early is the one error here that leaves the transfer open. The count goes on
        // from 1024, and the second end stages the image.
        QTest::newRow("incomplete end keeps the transfer")
            << QStringList{begin,   data[0], QStringLiteral("fw end"),
                           data[1], data[2], QStringLiteral("fw end")}
            << QStringList{ready,
                           QStringLiteral("fw ok: 1024/3000"),
                           QStringLiteral("fw error: transfer is incomplete"),
                           QStringLiteral("fw ok: 2048/3000"),
                           QStringLiteral("fw ok: 3000/3000"),
                           QStringLiteral("fw staged: version=1.2.3 security=2 size=3000 pending=yes")};
        // After the abort the next chunk is refused, even though it is the one that was due.
        QTest::newRow("abort ends the transfer")
            << QStringList{begin, data[0], QStringLiteral("fw abort"), data[1]}
            << QStringList{ready, QStringLiteral("fw ok: 1024/3000"), QStringLiteral("fw aborted"),
                           noTransfer};
        // The same first chunk counts 1024 both times. Had the second begin kept the old count,
        // the last reply would read 2048.
        QTest::newRow("a new begin starts over") << QStringList{begin, data[0], begin, data[0]}
                                                 << QStringList{ready, QStringLiteral("fw ok: 1024/3000"),
                                                                ready, QStringLiteral("fw ok: 1024/3000")};
        // Staging fills the staged line and sets pending to yes, while the running image, the
        // state and the minimum stay as they were. The five lines are joined because the test
        // collects one string for each command.
        QTest::newRow("staged image shows in info")
            << QStringList{begin,
                           data[0],
                           data[1],
                           data[2],
                           QStringLiteral("fw end"),
                           QStringLiteral("fw info")}
            << QStringList{ready,
                           QStringLiteral("fw ok: 1024/3000"),
                           QStringLiteral("fw ok: 2048/3000"),
                           QStringLiteral("fw ok: 3000/3000"),
                           QStringLiteral("fw staged: version=1.2.3 security=2 size=3000 pending=yes"),
                           QStringList{defaultFirmwareInfo[0], defaultFirmwareInfo[1], defaultFirmwareInfo[2],
                                       slotLine(QStringLiteral("staged"), QStringLiteral("1.2.3"), 2, 3000),
                                       bootLine(1, true)}
                               .join(u'\n')};
    }

    void transferCommands() {
        QFETCH(QStringList, commands);
        QFETCH(QStringList, replies);
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        QStringList actual;
        // All commands of a row go over one open link, since the later ones depend on the transfer
        // state the earlier ones left.
        for (const auto& command : commands) {
            actual << line.replyText(command);
        }
        QCOMPARE(actual, replies);
    }

    void commandsAreNotEchoedWhileATransferIsOpen() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        const auto begin = image.beginCommand();
        // The transfer opens when this line is carried out. Its characters were echoed before
        // that, so the begin command itself still shows.
        QCOMPARE(line.command(begin), framed(begin, {QStringLiteral("fw ready: size=3000 chunk=1024")}));
        // The data characters are not echoed, but the line end is, which is why the reply helper
        // can still find its start.
        QCOMPARE(line.command(image.dataCommands()[0]), QStringLiteral("\r\nfw ok: 1024/3000\r\n> "));
        // The abort arrives while the transfer is open and so stays without echo as well. The id
        // after it is echoed again.
        QCOMPARE(line.command(QStringLiteral("fw abort")), QStringLiteral("\r\nfw aborted\r\n> "));
        QCOMPARE(line.command(QStringLiteral("id")), framed(QStringLiteral("id"), {identity}));
    }

    void anOpenEndsTheTransfer() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        line.command(image.beginCommand());
        line.command(image.dataCommands()[0]);
        // No close comes first: opening alone is enough to forget a transfer, as it stands for a
        // restart of the device.
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(image.dataCommands()[1]),
                 QStringLiteral("fw error: no transfer in progress ('fw begin' first)"));
    }

    void installedImageRunsOnTrialAndConfirmationRaisesTheMinimum() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        installImage(line);
        QVERIFY(!QTest::currentTestFailed());

        // The first start after the install. The new image now runs on trial, and the one it
        // replaced has become the golden image to fall back to.
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(QStringLiteral("id")),
                 QStringLiteral("QUORVANE id=E66038B713578C2A fw=1.2.3"));
        QCOMPARE(line.reply(QStringLiteral("fw info")),
                 (QStringList{slotLine(QStringLiteral("running"), QStringLiteral("1.2.3"), 2, 3000),
                              QStringLiteral("fw state: trial trials=0/3"),
                              slotLine(QStringLiteral("golden"), QStringLiteral("0.0.9"), 1, 191932),
                              QStringLiteral("fw staged: none"), bootLine(1, false)}));
        // Up to here the minimum security version is still 1, so falling back to the golden image
        // stays possible. Confirming ends the trial and raises the minimum to the 2 of the running
        // image, while the golden entry is left alone.
        QCOMPARE(line.replyText(QStringLiteral("fw confirm")), QStringLiteral("fw confirmed"));
        const QStringList confirmed{slotLine(QStringLiteral("running"), QStringLiteral("1.2.3"), 2, 3000),
                                    QStringLiteral("fw state: confirmed trials=0/3"),
                                    slotLine(QStringLiteral("golden"), QStringLiteral("0.0.9"), 1, 191932),
                                    QStringLiteral("fw staged: none"), bootLine(2, false)};
        QCOMPARE(line.reply(QStringLiteral("fw info")), confirmed);

        // The confirmation is kept: a new indicator on the same store starts where this one was.
        Line later(store.settings);
        later.indicator.open(std::nullopt);
        QCOMPARE(later.reply(QStringLiteral("fw info")), confirmed);
        // The version number 1.3.0 is higher than 1.2.3, but the security version decides: 1 is
        // below the new minimum of 2. With ten bytes the size is no reason to refuse it.
        QCOMPARE(later.replyText(TestFirmwareImage::make(QStringLiteral("1.3.0"), 1, 10).beginCommand()),
                 QStringLiteral("fw error: older than the installed security version"));
    }

    void unconfirmedImageFallsBackAtTheFifthStartUp() {
        TempStore store;
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        installImage(line);
        QVERIFY(!QTest::currentTestFailed());

        const auto running = slotLine(QStringLiteral("running"), QStringLiteral("1.2.3"), 2, 3000);
        // The first start after the install shows 0 trials used and the fourth shows 3 of 3. The
        // new image keeps running through all four.
        for (int trials = 0; trials <= 3; ++trials) {
            line.indicator.open(std::nullopt);
            const auto info = line.reply(QStringLiteral("fw info"));
            // value gives an empty string for a missing line, so a short reply fails the
            // comparison and does not read past the end of the list.
            QCOMPARE(info.value(0), running);
            QCOMPARE(info.value(1), QStringLiteral("fw state: trial trials=%1/3").arg(trials));
        }
        // With 3 of 3 used up, this start goes back to 0.0.9 and counts as confirmed. The golden
        // entry remains, and the minimum is still 1 because the new image was not confirmed.
        line.indicator.open(std::nullopt);
        QCOMPARE(line.reply(QStringLiteral("fw info")),
                 (QStringList{slotLine(QStringLiteral("running"), QStringLiteral("0.0.9"), 1, 191932),
                              QStringLiteral("fw state: confirmed trials=0/3"),
                              slotLine(QStringLiteral("golden"), QStringLiteral("0.0.9"), 1, 191932),
                              QStringLiteral("fw staged: none"), bootLine(1, false)}));
    }

    void failingUploadStopsAfterAThird() {
        TempStore store;
        // The switch is read from the store, so it has to be set before the upload begins.
        store.settings.setValue(QStringLiteral("quorvane.simulated.failUpload"), QStringLiteral("1"));
        Line line(store.settings);
        line.indicator.open(std::nullopt);
        const auto data = image.dataCommands();
        QCOMPARE(line.replyText(image.beginCommand()), QStringLiteral("fw ready: size=3000 chunk=1024"));
        // 0 bytes before the first chunk, 1024 (more than a third of 3000) before the second.
        QCOMPARE(line.replyText(data[0]), QStringLiteral("fw ok: 1024/3000"));
        QCOMPARE(line.replyText(data[1]), QStringLiteral("fw error: flash write failed"));
        // The failed write closes the transfer, as a bad chunk does, so the upload cannot be
        // resumed from where it stopped.
        QCOMPARE(line.replyText(QStringLiteral("fw end")),
                 QStringLiteral("fw error: no transfer in progress"));
    }

    void aRevertingIndicatorKeepsItsImageAtTheInstallingStart() {
        TempStore store;
        Line line(store.settings);
        // Set before the install, as it takes effect at the start that would bring up the new
        // image.
        line.indicator.revertInstalls(true);
        line.indicator.open(std::nullopt);
        installImage(line);
        QVERIFY(!QTest::currentTestFailed());

        // The new image does not start: the old one runs on, confirmed, and nothing waits to install.
        line.indicator.open(std::nullopt);
        QCOMPARE(line.replyText(QStringLiteral("id")), identity);
        // Everything looks as if no install had happened, including golden, which stays at none. A
        // version that did not change is therefore the visible sign of a reverted install.
        QCOMPARE(line.reply(QStringLiteral("fw info")), defaultFirmwareInfo);
        line.indicator.revertInstalls(false);
        line.indicator.open(std::nullopt);
        // Turning the switch off does not bring the image back: the reverting start has already
        // dropped the staged copy.
        QCOMPARE(line.reply(QStringLiteral("fw info")), defaultFirmwareInfo);
    }

    void anUnplugCallsOffTheInstallRestart() {
        TempStore store;
        // A stored pending flag is enough for fw install to be accepted. No image needs to be
        // uploaded, which keeps the test to the restart itself.
        store.settings.setValue(QStringLiteral("quorvane.simulated.firmware"),
                                QStringLiteral("{\"pending\":true}"));
        Line line(store.settings,
                  SimulatedTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(300)});
        line.indicator.open(std::nullopt);
        bool replugged = false;
        // The reply piece marks the moment when the delay has begun. The last check uses reply, so
        // the recorder set up by Line has to keep working beside this handler.
        line.indicator.onOutput([&](const QString& piece) {
            if (piece == QStringLiteral("fw installing\r\n")) {
                // Unplugging and opening inside the delivery leaves a fresh link well before the
                // 300 ms are over, which is the link a leftover timer would hit.
                line.indicator.unplug();
                line.indicator.open(std::nullopt);
                replugged = line.indicator.isOpen();
            }
        });
        line.indicator.write(QStringLiteral("fw install\n"));
        QTRY_VERIFY_WITH_TIMEOUT(replugged, 10000);
        // Well past the install delay: the power went with the cable, so no restart came.
        QTest::qWait(600);
        // No drop is reported, neither for the unplug, which the test caused itself, nor for a
        // restart.
        QCOMPARE(line.drops, QStringList{});
        QVERIFY(line.indicator.isOpen());
        QCOMPARE(line.replyText(QStringLiteral("id")), identity);
    }

    void installDelayClosesALinkReopenedWithinIt() {
        TempStore store;
        store.settings.setValue(QStringLiteral("quorvane.simulated.firmware"),
                                QStringLiteral("{\"pending\":true}"));
        Line line(store.settings,
                  SimulatedTiming{std::chrono::milliseconds(0), std::chrono::milliseconds(300)});
        line.indicator.open(std::nullopt);
        bool reopened = false;
        line.indicator.onOutput([&](const QString& piece) {
            if (piece == QStringLiteral("fw installing\r\n")) {
                // A close ends the link but leaves the device powered, which is the difference
                // from unplug: the restart stays due and takes down the reopened link as well.
                line.indicator.close();
                line.indicator.open(std::nullopt);
                reopened = line.indicator.isOpen();
            }
        });
        line.indicator.write(QStringLiteral("fw install\n"));
        QTRY_VERIFY_WITH_TIMEOUT(reopened, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            line.drops, QStringList{QStringLiteral("device is rebooting to install firmware")}, 10000);
        // The drop is reported once, for the link opened during the delay, and that link is closed
        // with it.
        QVERIFY(!line.indicator.isOpen());
    }
};

QTEST_GUILESS_MAIN(SimulatedIndicatorTest)
#include "SimulatedIndicatorTest.moc"
