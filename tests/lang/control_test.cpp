// The control commands "%" that run without a window; files live in a
// temporary folder and outside programs go through the start hook.
#include "lang/records.h"
#include "lang/sendkeys.h"
#include "rec_support.h"
#include "base/cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

// ASSERT leaves just this helper, so a caller goes on after a failed open. The QFile closes on
// return, which puts the bytes on disk before the command under test reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker tells an absent file from an empty one, which the delete and rename tests rely
    // on.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

} // namespace

TEST(Control, Reports) {
    struct Case {
        const char* program;
        const char* error;
        const char* proc;
    };
    // The program-text commands "%JFL0Tx" and "%TC" are refused here because a run is in progress;
    // ProgramTextOnlyWhenNoRun executes the same two outside a run. "%CTF" and "%CBF" take their J
    // cell from X, so the 22001 in front is what breaks the limit of 22000.
    const Case cases[] = {
        {"%XYZ ", "%_", "CntrlTr"},
        {"%A ", "%A_", "CntrlTr"},
        {"%Ax ", "%A_", "CntrlTr"},
        {"%A1001 ", "%  範囲外   XN  0 ≦ N ≦ 1000", "CntrlTr"},
        {"%AN2051 ", "%  範囲外   NX  0 ≦ X ≦ 2050", "CntrlTr"},
        {"%CE", "空白 or ,がない", "ChrTr2"},
        {"%J ", "%J_", "CntrlJ"},
        {"%JXY1 ", "%J_", "CntrlJ"},
        {"%JFLxTx ", "%JFL_", "CntrlJ"},
        {"%JFB ", "%JFB_", "CntrlJ"},
        {"%JFL22001T1 ", "%  範囲外   JX  0 ≦ X ≦ 22000", "CntrlJ"},
        {"%JFLN2051T1 ", "%  範囲外   NX  0 ≦ X ≦ 2050", "CntrlJ"},
        {"%JFL0Q1 ", "%JFL_", "CntrlJ"},
        {"%JFL0T0 ", "%JFL_", "CntrlJ"},
        {"%JFS0Q1 ", "%JFS_", "CntrlJ"},
        {"%JFL0Tx ", "プログラム処理中は無効", "CntrlJ"},
        {"%TC ", "プログラム処理中は無効", "CntrlTr"},
        {"22001 %CTF ", "%  範囲外   JX  0 ≦ X ≦ 22000", "CntrlTr"},
        {"22001 %CBF ", "%  範囲外   JX  0 ≦ X ≦ 22000", "CntrlTr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(c.program);
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report(), c.error);
        EXPECT_EQ(r.wb->ErrProcRpt.toStdString(), c.proc);
    }
}

TEST(Control, DelimiterIsExecutedNext) {
    RecRunner r;
    // The "," after the command must still be executed: it halts the run with X at 5, and the
    // click then continues to the 6. Passing false lets the runner return while the program is
    // halted.
    r.run("5 %MC, 6", false);
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    EXPECT_EQ(r.X(), 5);
    r.in.KepStVB_Click();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.X(), 6);

    RecRunner s;
    // A line break can end the command as well, and the program goes on with the next line.
    s.run("%MC\r\n7");
    EXPECT_FALSE(s.failed());
    EXPECT_EQ(s.X(), 7);
}

TEST(Control, MemoryClears) {
    RecRunner r;
    // Puts one recognisable value into each kind of memory, so that a clear which reaches too far
    // or not far enough shows up.
    auto fill = [&] {
        r.wb->NMmry[5] = 1;
        r.wb->MMmry[6] = 2;
        r.wb->XMmry[7] = 3;
        r.rc().JMmry[8] = QStringLiteral("j");
        r.wb->TxtM[2] = QStringLiteral("t");
        r.wb->TxtMName[2] = QStringLiteral("n");
    };
    fill();
    r.run("%MC ");
    EXPECT_EQ(r.wb->MMmry[6], 0);
    // "%MC" must leave N alone; this is checked before "%NC" clears it.
    EXPECT_EQ(r.wb->NMmry[5], 1);
    EXPECT_EQ(r.lbl(Lbl2), "Mメモリを消去");
    r.run("%NC ");
    EXPECT_EQ(r.wb->NMmry[5], 0);
    EXPECT_EQ(r.lbl(Lbl2), "Nメモリを消去");
    r.run("%XC ");
    EXPECT_EQ(r.wb->XMmry[7], 0);
    EXPECT_EQ(r.lbl(Lbl2), "Xメモリを消去");
    r.run("%JC ");
    EXPECT_EQ(r.J(8), "");
    EXPECT_EQ(r.lbl(Lbl2), "Jメモリを消去");
    // The single clears above emptied the number and J cells, so they are filled again before the
    // combined command is tried.
    fill();
    r.run("%MNXJC ");
    // The three cells held 1, 2 and 3, all positive, so one that survived would make the sum
    // non-zero.
    EXPECT_EQ(r.wb->NMmry[5] + r.wb->MMmry[6] + r.wb->XMmry[7], 0);
    EXPECT_EQ(r.J(8), "");
    EXPECT_EQ(r.wb->TxtM[2], QStringLiteral("t"));
    r.run("%TM2C ");
    EXPECT_TRUE(r.wb->TxtM[2].isEmpty() && r.wb->TxtMName[2].isEmpty());
    EXPECT_EQ(r.lbl(Lbl2), "TxtM2をクリアー");
    fill();
    // Slot 0 is filled as well as slot 2, so the clear of all text memories is checked on more
    // than one slot.
    r.wb->TxtM[0] = QStringLiteral("zero");
    r.run("%TMC ");
    EXPECT_TRUE(r.wb->TxtM[0].isEmpty() && r.wb->TxtM[2].isEmpty());
    EXPECT_EQ(r.lbl(Lbl2), "テキストメモリ(TxtM0～3)を消去");
}

TEST(Control, TextMemoriesDataBoxAndClipboard) {
    RecRunner r;
    r.host.setClipboardText(QStringLiteral("clip"));
    struct Step {
        const char* program;
        const char* lbl2;
    };
    r.run("%M1C ");
    EXPECT_EQ(r.wb->TxtM[1], QStringLiteral("clip"));
    EXPECT_EQ(r.wb->TxtMName[1], QStringLiteral("ClpbrdCpy.TXT"));
    EXPECT_EQ(r.lbl(Lbl2), "[クリップボード]  TxtM1 にコピー");
    // The small "m" appends where the capital "M" replaces, so a second copy of "clip" gives
    // "clipclip". "%DCb" and "%dCb" differ in the same way.
    r.run("%m1C ");
    EXPECT_EQ(r.wb->TxtM[1], QStringLiteral("clipclip"));
    EXPECT_EQ(r.lbl(Lbl2), "[クリップボード]  TxtM1 に追記");
    r.wb->TxtM[0] = QStringLiteral("m0");
    r.run("%CM0 ");
    EXPECT_EQ(r.host.clipboardText(), QStringLiteral("m0"));
    EXPECT_EQ(r.lbl(Lbl2), "[TxtM0]  クリップボードにコピー");

    r.host.setClipboardText(QStringLiteral("A"));
    r.run("%DCb ");
    EXPECT_EQ(records::dataWhole(*r.wb), QStringLiteral("A"));
    EXPECT_EQ(r.rc().DtTxName, QStringLiteral("Clpbrd.TXT"));
    EXPECT_EQ(r.lbl(Lbl2), "[クリップボード]  DtTxtBx にコピー");
    r.run("%dCb ");
    EXPECT_EQ(records::dataWhole(*r.wb), QStringLiteral("AA"));
    EXPECT_EQ(r.lbl(Lbl2), "[クリップボード]  DtTxtBx に追記");
    // The 1" adds a line to the data box, with the break in front of it: "AA" becomes "AA\r\n1".
    r.run("1\" %CbD ");
    EXPECT_EQ(r.host.clipboardText(), QStringLiteral("AA\r\n1"));
    EXPECT_EQ(r.lbl(Lbl2), "[DtTxtBx]  クリップボードにコピー");
    // Replacing and then appending the same box puts both copies directly together, with no break
    // between them.
    r.run("%M3D %m3D ");
    EXPECT_EQ(r.wb->TxtM[3], QStringLiteral("AA\r\n1AA\r\n1"));
    r.wb->TxtM[2] = QStringLiteral("two");
    r.run("%DM2 ");
    EXPECT_EQ(records::dataWhole(*r.wb), QStringLiteral("two"));
    r.run("%DC ");
    EXPECT_TRUE(records::dataWhole(*r.wb).isEmpty());
}

TEST(Control, OutsidePrograms) {
    RecRunner r;
    // The leading blank is skipped, the quotes keep "a b" as one argument, and the closing 3#
    // becomes the window mode, so it must not show up in args.
    r.rc().AMmry[3] = QStringLiteral(" prog \"a b\" c 3#");
    r.run("%A3 ");
    ASSERT_FALSE(r.failed()) << r.report();
    ASSERT_EQ(r.host.started.size(), 1u);
    EXPECT_EQ(r.host.started[0].program, QStringLiteral("prog"));
    EXPECT_EQ(r.host.started[0].args, (QStringList{QStringLiteral("a b"), QStringLiteral("c")}));
    EXPECT_EQ(r.host.started[0].mode, WindowMode::Maximized);
    // The label shows the cell as stored, including its leading blank and the 3#.
    EXPECT_EQ(r.lbl(Lbl2), " prog \"a b\" c 3#");

    // A shell would run the second command; an argument list never does.
    r.rc().AMmry[13] = QStringLiteral("echo x; rm -rf y");
    // The cell number taken from N7 is rounded, so 12.6 selects program cell 13.
    r.wb->NMmry[7] = 12.6;
    r.run("%AN7 ");
    ASSERT_EQ(r.host.started.size(), 2u);
    EXPECT_EQ(r.host.started[1].program, QStringLiteral("echo"));
    EXPECT_EQ(r.host.started[1].args, (QStringList{QStringLiteral("x;"), QStringLiteral("rm"), QStringLiteral("-rf"),
                                              QStringLiteral("y")}));
    EXPECT_EQ(r.host.started[1].mode, WindowMode::Normal);
    EXPECT_EQ(r.wb->tx.FlFrmSz, -10);

    // Makes the host refuse the start, which turns into error 53: the number is written to TxtM[0]
    // and the host's reason appears in Lbl4.
    r.host.startOk = false;
    r.run("%A13 ");
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.wb->TxtM[0].contains(QStringLiteral("ErrNmbr = 53")));
    EXPECT_EQ(r.lbl(Lbl4), "no such program");
}

TEST(Control, OutsideProgramPathsWithBlanks) {
    struct Case { const char* line; const char* program; std::vector<const char*> args; };
    // Either kind of quote groups words, and the other kind inside it is an ordinary character, so
    // "it's" stays whole. Trailing blanks must not produce an empty argument. Without quotes the
    // path splits at its blank, leaving "/opt/my" as the program.
    for (const Case& c : std::vector<Case>{
             {"\"/opt/my tools/run.sh\" 'a b' c", "/opt/my tools/run.sh", {"a b", "c"}},
             {"'/opt/my tools/run.sh' \"it's\" 3#", "/opt/my tools/run.sh", {"it's"}},
             {" \"/opt/my tools/run.sh\" ", "/opt/my tools/run.sh", {}},
             {"/opt/my tools/run.sh", "/opt/my", {"tools/run.sh"}}}) {
        SCOPED_TRACE(c.line);
        RecRunner r;
        r.rc().AMmry[4] = QString::fromUtf8(c.line);
        r.run("%A4 ");
        ASSERT_FALSE(r.failed()) << r.report();
        ASSERT_EQ(r.host.started.size(), 1u);
        EXPECT_EQ(r.host.started[0].program, QString::fromUtf8(c.program));
        QStringList args;
        for (const char* a : c.args) args << QString::fromUtf8(a);
        EXPECT_EQ(r.host.started[0].args, args);
    }
    // A program that does not start is named in the report.
    RecRunner r;
    r.host.startOk = false;
    r.rc().AMmry[4] = QStringLiteral("/opt/my tools/run.sh x");
    r.run("%A4 ");
    EXPECT_TRUE(r.failed());
    // The report names the program as it was split, "/opt/my", and adds the hint to quote paths
    // with blanks, since the full path was probably meant.
    EXPECT_EQ(r.report(), "%A4  /opt/my を起動できない (no such program)  空白を含むパスは \"…\" で囲む");
    EXPECT_TRUE(r.wb->TxtM[0].contains(QStringLiteral("ErrNmbr = 53")));
}

TEST(Control, SessionRequestsTheHostRefusesAreShownAndSkipped) {
    RecRunner r;
    r.host.sessionOk = false;
    // The host refuses all five requests, yet the run reaches the 5. Each refusal writes over
    // Lbl2, so the text of the last one, "%WPE", remains.
    r.run("%WSD %WRB %WLO %WPO %WPE 5");
    EXPECT_FALSE(r.failed()) << r.report();
    EXPECT_TRUE(r.host.started.empty());
    EXPECT_EQ(r.out(), " 5");
    EXPECT_EQ(r.lbl(Lbl2), "%WPE  refused here");

    // Without a session id the user is named by number, never by an empty $USER.
    const QByteArray id = qgetenv("XDG_SESSION_ID"), user = qgetenv("USER");
    qunsetenv("XDG_SESSION_ID");
    qputenv("USER", "");
    RecRunner u;
    u.run("%WLO %WPE ");
    // The environment is restored before the first ASSERT, which would leave the test on failure
    // and pass the changed values on to later tests.
    if (!id.isNull()) qputenv("XDG_SESSION_ID", id);
    qputenv("USER", user);
    ASSERT_EQ(u.host.started.size(), 2u);
    for (const auto& s : u.host.started) {
        EXPECT_EQ(s.program, QStringLiteral("loginctl"));
        // With no session id and an empty name, the numeric user id is what remains to name the
        // user. An empty argument must not reach loginctl.
        EXPECT_EQ(s.args, (QStringList{QStringLiteral("terminate-user"), QString::number(::getuid())}));
    }
}

TEST(Control, SessionCommandsUseTheSessionTools) {
    RecRunner r;
    r.run("%WSD %WRB %WLO ");
    ASSERT_FALSE(r.failed()) << r.report();
    ASSERT_EQ(r.host.started.size(), 3u);
    EXPECT_EQ(r.host.started[0].program, QStringLiteral("systemctl"));
    EXPECT_EQ(r.host.started[0].args, QStringList{QStringLiteral("poweroff")});
    EXPECT_EQ(r.host.started[1].args, QStringList{QStringLiteral("reboot")});
    EXPECT_EQ(r.host.started[2].program, QStringLiteral("loginctl"));
    // Compares the prefix alone: whether a session or a user is ended depends on XDG_SESSION_ID
    // where the tests run.
    EXPECT_TRUE(r.host.started[2].args.front().startsWith(QStringLiteral("terminate-")));
}

TEST(Control, FileLengthAndMissingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("ten.bin"), "0123456789");
    RecRunner r;
    r.rc().JMmry[3] = dir.filePath("ten.bin");
    r.run("%JFB3 ,", false);
    EXPECT_EQ(r.X(), 10);
    // Y holds the success flag 1, with the length 10 above it in X.
    EXPECT_EQ(r.Y(), 1);
    EXPECT_EQ(r.lbl(Lbl4), "10[B]");

    struct Case {
        const char* cmd;
        const char* name;    // in J[3], relative to the folder
        const char* lbl2;
        const char* missing = nullptr;   // a save names the folder it misses
    };
    // Every case ends with "," so that the halt proves the run continued. A file or folder that is
    // not found is no error here: the command sets X to 0 and says so in Lbl2.
    const Case cases[] = {
        {"%JFB3 ,", "none.bin", "ファイルが見つからない"},
        {"%JFB3 ,", "nofolder/x.bin", "ファイルが見つからない"},
        {"%JFL3T1 ,", "none.txt", "ファイルが見つからない"},
        {"%JFS3T1 ,", "nofolder/x.txt", "ファイルが見つからない", "nofolder"},
        {"%JFD3 ,", "*.none", "ファイルが見つからない"},
        {"%JRD3 ,", "nofolder", "ディレクトリーが見つからない"},
        {"%JDN3 ,", "newname", "ディレクトリーが見つからない"},
        {"%JMD3 ,", "no/such/folder", "ファイルが見つからない"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        SCOPED_TRACE(c.name);
        RecRunner m;
        m.rc().JMmry[3] = dir.filePath(c.name);
        // Rename commands take their source from the J cell that N0 names, here J4, which holds a
        // folder that does not exist. "%JDN3" therefore fails on its source, not on the new name
        // in J3.
        m.wb->NMmry[0] = 4;
        m.rc().JMmry[4] = dir.filePath("missing-folder");
        m.run(c.cmd, false);
        EXPECT_FALSE(m.failed()) << m.report();
        EXPECT_EQ(m.wb->HLTON, Halt::VBCode);   // the run went on to the ","
        EXPECT_EQ(m.X(), 0);
        EXPECT_EQ(m.wb->EngCtl[150], 2);
        // Saving names the folder that is absent, which the other commands do not, so that text is
        // added for the one case that sets it.
        std::string shown = c.lbl2;
        if (c.missing)
            shown += "  (フォルダーがない  " + dir.filePath(QString::fromUtf8(c.missing)).toStdString() + ")";
        EXPECT_EQ(m.wb->tx.L2Cptn.toStdString(), shown);   // Lbl2 now shows the halt
    }
}

TEST(Control, LoadAndSaveTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecRunner r;
    // The surrounding blanks, the quotes and the 2# must all be removed to obtain the file name;
    // the 2 is kept as the window mode, checked at the end.
    r.rc().JMmry[0] = QStringLiteral(" \"") + dir.filePath("m1.txt") + QStringLiteral("\" 2# ");
    r.rc().JMmry[1] = dir.filePath("data.txt");
    r.wb->TxtM[1] = q("あいう\r\nabc");
    // "%JFSN4DT" reads its J cell number from N4, so this 1 sends the data box to data.txt.
    r.wb->NMmry[4] = 1;
    // Saves TxtM1 and loads it into TxtM2, writes two lines to the data box, saves and clears the
    // box, then loads it back. The "," halts the run so the loaded state can be inspected.
    r.run("%JFS0T1 %JFL0T2 1\" 2\" %JFSN4DT %DC %JFL1DT ,", false);
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.X(), 1);
    // Texts are written as CP932, not as UTF-8, so the bytes are compared with the encoder's
    // output.
    EXPECT_EQ(readFile(dir.filePath("m1.txt")), cp932::encode(q("あいう\r\nabc")).bytes);
    EXPECT_EQ(r.wb->TxtM[2], q("あいう\r\nabc"));
    EXPECT_EQ(r.wb->TxtMName[2], dir.filePath("m1.txt"));
    // Each line brings its break in front, so the text starts with one although the box was empty:
    // 2+1+2+1 = 6 bytes, the length shown next.
    EXPECT_EQ(records::dataWhole(*r.wb), QStringLiteral("\r\n1\r\n2"));
    EXPECT_EQ(r.wb->tx.L2Cptn, QStringLiteral("6[B]"));   // the data box shows the file's length

    r.in.KepStVB_Click();   // ends the halted run
    r.run("%JFB0 ");   // the name rule took the quotes and the window mode off
    // Three kana of 2 bytes each, 2 bytes for the line break and 3 for "abc" make 11.
    EXPECT_EQ(r.X(), 11);
    EXPECT_EQ(r.wb->tx.FlFrmSz, 2);
}

TEST(Control, ProgramTextOnlyWhenNoRun) {
    QTemporaryDir dir;
    RecRunner r;
    writeFile(dir.filePath("p.txt"), "1+2=");
    r.rc().JMmry[5] = dir.filePath("p.txt");
    r.run("0");
    // Outside a run the command is handed over in CntrlSX without its "%", and CntrlExec carries
    // it out directly.
    r.rc().CntrlSX = QStringLiteral("JFL5Tx");
    r.in.CntrlExec();
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.host.tfxText(), QStringLiteral("1+2="));
    // The text in the box and the program text kept in the workbench must agree after a load.
    EXPECT_EQ(r.wb->TFXAll, QStringLiteral("1+2="));

    r.rc().CntrlSX = QStringLiteral("TC");
    r.in.CntrlExec();
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(r.host.tfxText().isEmpty());
}

TEST(Control, CopyRenameDelete) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    writeFile(a, "AAA");
    writeFile(b, "BB");
    RecRunner r;
    r.rc().JMmry[1] = a;
    r.rc().JMmry[2] = b;
    r.rc().JMmry[3] = dir.filePath("c.txt");
    // N0 names the J cell of the source, here a.txt, while the digit in the command names the
    // target: "%JFC2" copies J1 to J2.
    r.wb->NMmry[0] = 1;

    r.run("%JFC2 ");   // a onto b, overwriting
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(readFile(b), "AAA");
    EXPECT_EQ(r.lbl(Lbl2), (a + QStringLiteral("を ") + b + QStringLiteral(" にコピー (上書き)")).toStdString());

    // Copying a file onto itself is refused with error 70. The content is checked as well, because
    // opening the target for writing would already have emptied the source.
    r.run("%JFC1 ");   // a onto itself
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.wb->TxtM[0].contains(QStringLiteral("ErrNmbr = 70")));
    EXPECT_EQ(readFile(a), "AAA");
    EXPECT_EQ(r.X(), 0);

    // Renaming does not overwrite, unlike copying: an existing target gives error 58 and both
    // files stay as they are.
    r.run("%JFN2 ");   // onto an existing name
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.wb->TxtM[0].contains(QStringLiteral("ErrNmbr = 58")));
    EXPECT_EQ(readFile(a), "AAA");
    EXPECT_EQ(readFile(b), "AAA");

    r.run("%JFN3 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(readFile(a), "<missing>");
    EXPECT_EQ(readFile(dir.filePath("c.txt")), "AAA");
    EXPECT_EQ(r.lbl(Lbl2), (QStringLiteral("ファイル名を ") + dir.filePath("c.txt") + QStringLiteral(" に変更")).toStdString());

    writeFile(dir.filePath("x1.tmp"), "1");
    writeFile(dir.filePath("x2.tmp"), "2");
    // A folder whose name matches the pattern must survive, as "%JFD" deletes files alone.
    QDir(dir.path()).mkdir("sub.tmp");
    r.rc().JMmry[4] = dir.filePath("*.tmp");
    r.run("%JFD4 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(readFile(dir.filePath("x1.tmp")), "<missing>");
    EXPECT_EQ(readFile(dir.filePath("x2.tmp")), "<missing>");
    EXPECT_TRUE(QDir(dir.filePath("sub.tmp")).exists());
    EXPECT_EQ(readFile(b), "AAA");
    EXPECT_EQ(r.lbl(Lbl2), (dir.filePath("*.tmp") + QStringLiteral("を削除")).toStdString());

    // Wildcards only in the last component.
    r.rc().JMmry[4] = dir.filePath("s*/x.tmp");
    r.run("%JFD4 ,", false);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.X(), 0);
}

TEST(Control, Folders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecRunner r;
    r.rc().JMmry[1] = dir.filePath("f1");
    r.rc().JMmry[2] = dir.filePath("f2");
    r.rc().JMmry[3] = dir.filePath("f3");
    r.run("%JMD1 %JMD2 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_TRUE(QDir(dir.filePath("f1")).exists());
    EXPECT_EQ(r.lbl(Lbl2), (dir.filePath("f2") + QStringLiteral("を作成")).toStdString());

    r.wb->NMmry[0] = 1;
    // An existing folder is not replaced: error 58 is raised and f1 keeps its name, so the next
    // run can still rename it to f3.
    r.run("%JDN2 ");   // f1 onto the existing f2
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.wb->TxtM[0].contains(QStringLiteral("ErrNmbr = 58")));
    EXPECT_TRUE(QDir(dir.filePath("f1")).exists());

    r.run("%JDN3 %JRD2 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_FALSE(QDir(dir.filePath("f1")).exists());
    EXPECT_TRUE(QDir(dir.filePath("f3")).exists());
    EXPECT_FALSE(QDir(dir.filePath("f2")).exists());
    EXPECT_EQ(r.lbl(Lbl2), (dir.filePath("f2") + QStringLiteral("を削除")).toStdString());
}

TEST(Control, HideShowAndEnd) {
    RecRunner r;
    // A reference, so the later checks see what the following runs append to the host's record.
    const std::vector<bool>& visible = r.host.visibility;
    const bool& closed = r.host.closed;

    const int64_t t0 = Interp::nowMs();
    r.run("0 %V0 ");
    ASSERT_EQ(visible, std::vector<bool>{false});
    // X = 0 still hides the window for about 100 ms. The tolerance covers the time between taking
    // t0 and executing the command.
    EXPECT_NEAR(double(r.rc().V0Until - t0), 100, 50);
    EXPECT_TRUE(r.host.showTimerOn);
    EXPECT_EQ(r.host.showAt, r.rc().V0Until);
    // The second hide is ended at once by "%V1", which shows the window and stops the timer;
    // V0Until keeps its value of about 1e7 ms after t0.
    r.run("50000 %V0 %V1 ");
    EXPECT_NEAR(double(r.rc().V0Until - t0), 1e7, 1000);
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(r.host.showTimerOn);

    // "%E" ends the run on the spot, so the 5 is not executed and X stays 3.
    r.run("3 %E 5");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(r.rc().AppEnd);
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.lbl(Lbl3).substr(0, 2), "E ");
    EXPECT_EQ(r.wb->PgON, 0);
}

TEST(Control, CursorMoves) {
    RecRunner r;
    r.wb->set.EndCr = 0;   // the run's end and halt leave the caret alone
    r.wb->set.HltCr = 0;
    r.run("5 %CJ ;ab\r\n2 %CG ,", false);
    EXPECT_EQ(r.host.caret(), 11);   // start of line 2
    r.in.KepStVB_Click();
    r.run("5 %CJ ");
    // Characters count from 1 and caret positions from 0, so the fifth character is caret 4.
    EXPECT_EQ(r.host.caret(), 4);
    r.run("-3 %CJ ");
    // A negative number goes to the start of the text and is not reported.
    EXPECT_EQ(r.host.caret(), 0);

    // Pages of 1000 characters split the long text below into several, so the box holds a part of
    // it and "%CP" can turn to page 2.
    r.wb->set.TxtEx = 1000;
    r.run(QStringLiteral("2 %CP 0 %CP ;") + QString(2500, QChar(u'a')));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->tx.TFXPage, 2);   // page 0 changed nothing
    EXPECT_LT(r.host.tfxText().size(), 2000);

    RecRunner m;
    m.wb->set.EndCr = 0;
    m.wb->set.CrsG[3] = 2;
    m.wb->set.CrsJ[1] = 3;
    m.run("%CJ1 ;\r\n%CG3 ");
    EXPECT_EQ(m.host.caret(), 8);
    EXPECT_EQ(m.lbl(Lbl2), "行数  2 ( M3 )");
    m.run("%CJ1 ");
    EXPECT_EQ(m.host.caret(), 2);
    EXPECT_EQ(m.lbl(Lbl2), "字数  3 ( M1 )");
}

TEST(Control, KeyText) {
    struct Case {
        const char* keys;
        std::vector<KeyStroke> strokes;
    };
    const KeyStroke a{Qt::Key_A, {}, QStringLiteral("a")};
    const KeyStroke enter{Qt::Key_Return, {}, QStringLiteral("\r")};
    // "+", "^" and "%" put Shift, Ctrl and Alt on the next key, or on a whole group in
    // parentheses. Braces hold key names, repeat counts as in "{a 3}", and characters that
    // otherwise have a meaning, even "}" itself. Keys without a character carry an empty text.
    const Case cases[] = {
        {"a~", {a, enter}},
        {"{ENTER}", {enter}},
        {"+a", {{Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")}}},
        {"^(aa)", {{Qt::Key_A, Qt::ControlModifier, QStringLiteral("a")},
                   {Qt::Key_A, Qt::ControlModifier, QStringLiteral("a")}}},
        {"{a 3}", {a, a, a}},
        {"{+}{}}", {{int('+'), {}, QStringLiteral("+")}, {int('}'), {}, QStringLiteral("}")}}},
        {"%{F4}", {{Qt::Key_F4, Qt::AltModifier, QString()}}},
        {"{left 2}", {{Qt::Key_Left, {}, QString()}, {Qt::Key_Left, {}, QString()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QString why;
        EXPECT_EQ(parseKeys(q(c.keys), &why), c.strokes) << why.toStdString();
    }
    // A faulty text must give no strokes at all, even where a valid key came first as in "a)", so
    // that half a sequence is not sent. The reason must be filled in.
    for (const char* bad : {"{ENTER", "{NOKEY}", "(a", "a)", "}"}) {
        SCOPED_TRACE(bad);
        QString why;
        EXPECT_TRUE(parseKeys(q(bad), &why).empty());
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(Control, BinaryMemoriesAndPictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    writeFile(dir.filePath("in.bin"), QByteArray("\x00\x01\xff", 3));
    RecRunner r;
    r.rc().JMmry[1] = dir.filePath("in.bin");
    r.rc().JMmry[2] = dir.filePath("out.bin");
    r.rc().JMmry[3] = dir.filePath("none.bmp");
    r.run("%JFL1B2 %JFS2B2 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->tx.bnry[2].bytes, QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(readFile(dir.filePath("out.bin")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(r.X(), 1);

    r.wb->tx.bnry[1].bytes = "x";
    // With a digit just that slot is cleared, which the untouched slot 1 proves; "%BMC" then
    // clears the rest.
    r.run("%BM2C ");
    EXPECT_TRUE(r.wb->tx.bnry[2].bytes.isEmpty());
    EXPECT_EQ(r.wb->tx.bnry[1].bytes, QByteArray("x"));
    EXPECT_EQ(r.lbl(Lbl2), "BnryM2をクリアー");
    r.run("%BMC ");
    EXPECT_TRUE(r.wb->tx.bnry[1].bytes.isEmpty());
    EXPECT_EQ(r.lbl(Lbl2), "バイナリメモリ(BnryM0～3)を消去");

    r.run("%JFL3Pc ,", false);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.X(), 0);
    EXPECT_EQ(r.wb->tx.L2Cptn, QStringLiteral("ファイルが見つからない"));
}

TEST(Control, TextBoxLookFromTheSettingsFile) {
    RecRunner r;
    // setI and set start with different sizes, so the check shows that "%TI" copies from setI into
    // set and also passes the look on to the host.
    r.wb->setI.TFnSz = 20;
    r.wb->setI.TFClr = 0x123456;
    r.wb->set.TFnSz = 9;
    r.run("%TI ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->set.TFnSz, 20);
    EXPECT_EQ(r.host.look.size, 20);
    EXPECT_EQ(r.host.look.color, 0x123456u);
    EXPECT_EQ(r.lbl(Lbl2), "TxtBx(文字色, 背景色, フォント)を初期化");
}

TEST(Control, KeysAreRefusedWithoutATargetWindow) {
    RecRunner r;
    r.wb->set.SndKy = QStringLiteral("a");
    r.run("%SK ");
    ASSERT_TRUE(r.failed());
    // Pins the start of the report, which names the command, and leaves the rest of the message
    // open.
    EXPECT_EQ(r.report().substr(0, 4), "SK  ");
}

namespace {
// Records what the media commands ask of the playback.
struct MediaHost : HeadlessHost {
    QStringList calls;
    bool playing = false;
    bool playMedia(const QString& path, QString* why) override {
        // Recorded before the file check, so an attempt that fails is listed too. A failure leaves
        // playing as it was.
        calls << QStringLiteral("play ") + path;
        if (!QFileInfo(path).isFile()) {
            if (why) *why = QStringLiteral("no file");
            return false;
        }
        return playing = true;
    }
    bool controlMedia(MediaControl c, QString* why) override {
        calls << (c == MediaControl::Stop ? QStringLiteral("stop") : QStringLiteral("pause"));
        if (!playing && why) *why = QStringLiteral("nothing plays");
        // Neither stop nor pause changes playing, so once a file has been played the control calls
        // succeed; before that they fail with a reason.
        return playing;
    }
};
} // namespace

TEST(ControlCommands, MediaFilesAreSelectedPlayedStoppedAndPaused) {
    QTemporaryDir dir;
    const QString wav = dir.filePath("a.wav");
    writeFile(wav, "RIFF0123");
    morva::test::BasicRunner<MediaHost> r;
    // Nothing selected: said in Lbl2, the run goes on.
    r.run("%*S 5");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.lbl(Lbl2), "メディアファイルが選択されていない");
    // The notice appears in the label's ordinary colour, since nothing failed.
    EXPECT_EQ(r.wb->lblColor[Lbl2], r.wb->set.Lbl2Clr);
    EXPECT_EQ(r.out(), " 5");
    r.run("%*P 5");
    EXPECT_EQ(r.lbl(Lbl2), "nothing plays");
    EXPECT_FALSE(r.failed());

    r.wb->rc.JMmry[4] = QStringLiteral("\"") + wav + QStringLiteral("\" 2#");
    // Drops the "pause" recorded above, so the empty list checked below proves that selecting did
    // not touch the playback.
    r.host.calls.clear();
    r.run("%J**4 5");
    // The command leaves 1 in X for success, and the 5 after it lifts that into Y, where it is
    // read here and in the cases below.
    EXPECT_EQ(r.Y(), 1);
    EXPECT_EQ(r.lbl(Lbl2).c_str(), "8[B]  " + wav);
    EXPECT_EQ(r.lbl(Lbl4).c_str(), wav);
    EXPECT_EQ(r.wb->rc.MdFlName, wav);
    EXPECT_TRUE(r.host.calls.isEmpty()) << r.host.calls.join(u',').toStdString();   // J** only selects

    r.run("%*S %*P %*S %*E 5");
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.host.calls, (QStringList{QStringLiteral("play ") + wav, QStringLiteral("pause"),
                                         QStringLiteral("play ") + wav, QStringLiteral("stop")}));
    EXPECT_EQ(r.lbl(Lbl2), "再生停止");

    // J*S selects and plays; a missing file leaves X = 0 and the selection.
    r.host.calls.clear();
    r.wb->rc.JMmry[5] = wav;
    r.run("%J*S5 5");
    EXPECT_EQ(r.Y(), 1);
    EXPECT_EQ(r.host.calls, QStringList{QStringLiteral("play ") + wav});
    r.wb->rc.JMmry[6] = dir.filePath("none.wav");
    r.run("%J*S6 5");
    EXPECT_EQ(r.Y(), 0);
    EXPECT_EQ(r.lbl(Lbl2), "ファイルが見つからない");
    EXPECT_EQ(r.wb->rc.MdFlName, wav);
    // Still the one call from "%J*S5": the file is looked up before the host is asked to play, so
    // the old selection survives as well.
    EXPECT_EQ(r.host.calls.size(), 1);
}
