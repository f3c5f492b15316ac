// The window mode each way of starting an outside program hands to the
// desktop: the digit of the "n#" suffix where the command line has one, a
// fixed mode where the command has its own.
#include "help/help.h"
#include "lang/iniops.h"
#include "lang/picture_memory.h"
#include "lang/startup.h"
#include "base/cp932.h"
#include "text/text_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

namespace {

// Starts outside programs along seven routes and checks which window mode reaches the desktop.
// Bench prepares a settings file and a temporary folder, and each starter function puts the
// command line where its route reads it, then triggers that route. The host of the bench records
// what would be started, so the tests compare program, arguments and mode from that record. One
// test expects the mode to follow the suffix digit, the other expects a fixed mode whatever the
// digit. A new Bench is needed per start, because mode() gives a value only when exactly one
// program was recorded.
struct Bench : TextBench {
    IniOps ini{in, ops};
    Bench() {
        ensureDir(wb->paths.configDir, true);
        ini.iniPath = wb->paths.iniPath();
        QFile f(ini.iniPath);
        f.open(QIODevice::WriteOnly);
        f.write(cp932::encode(QStringLiteral("[Main]\r\n")).bytes);
        f.close();
        wb->set.TmpDr = path(QStringLiteral("tmp"));
        QDir().mkpath(wb->set.TmpDr);
    }
    // The mode of the one program started; nullopt when not exactly one was.
    std::optional<WindowMode> mode() const {
        if (host.started.size() != 1) return std::nullopt;
        return host.started[0].mode;
    }
};

using Start = std::function<void(Bench&, const QString& commandLine)>;

void controlA(Bench& b, const QString& line) {
    b.wb->rc.AMmry[7] = line;
    b.host.edit(QStringLiteral("%A7 "));
    b.in.KepStVB_Click();
}
void controlAN(Bench& b, const QString& line) {
    b.wb->rc.AMmry[12] = line;
    // The line sits in cell 12 only, so the start succeeds only if 11.7 is rounded; cutting it to
    // 11 would read another cell.
    b.wb->NMmry[3] = 11.7;   // rounds to cell 12
    b.host.edit(QStringLiteral("%AN3 "));
    b.in.KepStVB_Click();
}
void editor(Bench& b, const QString& line) {
    b.wb->set.EdtrP = line;
    b.host.edit(QStringLiteral("1+2="));
    b.ops.EDIT_Click();
}
void iniEditor(Bench& b, const QString& line) {
    b.wb->set.INIEP = line;
    b.ini.setINIEd(0);
    b.ini.INIF_Click();
}
void browser(Bench& b, const QString& line) {
    b.write(QStringLiteral("ref.html"), QByteArray());
    b.wb->set.HlpBP = line;
    help::open(b.in, b.dir.path(), help::Topic{QStringLiteral("ref.html"), QString()});
}
// A media file on the command line starts the player.
void playerAtStart(Bench& b, const QString& line) {
    // The player's line goes into the file and not into wb->set, because FMain_Load takes the
    // settings from KEP.INI. The file must be closed before that call, or the buffered text might
    // not be on disk yet.
    QFile f(b.ini.iniPath);
    f.open(QIODevice::WriteOnly);
    f.write(cp932::encode(QStringLiteral("[Main]\r\nMdPyP=") + line + QStringLiteral("\r\n")).bytes);
    f.close();
    FMain_Load(b.in, b.ops, b.ini, b.write(QStringLiteral("a.wav"), QByteArray("RIFF")));
}
// A binary memory shown in the outside player.
void playerOfMemory(Bench& b, const QString& line) {
    b.wb->set.MdPyP = line;
    b.wb->tx.bnry[0] = {QByteArray("ID3"), 3, 1, QStringLiteral("/x/song.mp3")};
    bnry::show(b.in, 0, true);
}

} // namespace

TEST(StartMode, TheSuffixDigitGivesTheWindowMode) {
    constexpr WindowMode N = WindowMode::Normal, Min = WindowMode::Minimized, Max = WindowMode::Maximized;
    struct Digit { const char* suffix; WindowMode mode; };
    // 0..5 are the digits; any other character before "#" counts as 0.
    const std::vector<Digit> digits{{"", N},      {" 0#", N},  {" 1#", Min}, {" 2#", Max},  {" 3#", Max},
                                    {" 4#", Max}, {" 5#", N},  {" 7#", N},   {" x#", N},    {"1#", Min},
                                    {" *4#", Max}, {" 1# ", Min}};
    const std::vector<std::pair<const char*, Start>> paths{
        {"%A", controlA}, {"%AN", controlAN}, {"EdtrP", editor}, {"HlpBP", browser}};
    for (const auto& [name, start] : paths)
        for (const Digit& d : digits) {
            // With the suffix "1#" the line becomes "prog --opt1#", and the first argument must
            // still come out as --opt: the suffix is cut off even without a blank before it.
            const QString line = QStringLiteral("prog --opt") + QString::fromUtf8(d.suffix);
            SCOPED_TRACE(std::string(name) + " \"" + line.toStdString() + "\"");
            Bench b;
            start(b, line);
            // A failed ASSERT leaves the test, so started[0] below is read only when there is an
            // entry.
            ASSERT_EQ(b.host.started.size(), 1u) << b.printed.join(QChar('|')).toStdString();
            EXPECT_EQ(b.host.started[0].program, QStringLiteral("prog"));
            EXPECT_EQ(b.host.started[0].args.value(0), QStringLiteral("--opt"));
            EXPECT_EQ(b.mode(), d.mode);
        }
}

TEST(StartMode, TheSettingsEditorIsMaximisedAndThePlayerNormalWhateverTheSuffix) {
    struct Case { const char* name; Start start; WindowMode mode; };
    for (const Case& c : std::vector<Case>{{"INIEP", iniEditor, WindowMode::Maximized},
                                           {"MdPyP at start-up", playerAtStart, WindowMode::Normal},
                                           {"MdPyP of a binary memory", playerOfMemory, WindowMode::Normal}})
        for (const char* suffix : {"", " 0#", " 1#", " 2#", " 5#"}) {
            const QString line = QStringLiteral("prog") + QString::fromUtf8(suffix);
            SCOPED_TRACE(std::string(c.name) + " \"" + line.toStdString() + "\"");
            Bench b;
            c.start(b, line);
            ASSERT_EQ(b.host.started.size(), 1u) << b.printed.join(QChar('|')).toStdString();
            // The digit has no say in the mode here, but the suffix must still be taken off: "prog
            // 2#" has to start prog.
            EXPECT_EQ(b.host.started[0].program, QStringLiteral("prog"));
            EXPECT_EQ(b.mode(), c.mode);
        }
}
