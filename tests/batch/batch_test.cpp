// Batch mode as users script it: the real program, files in, text out.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

#include "batch/batch_support.h"

namespace {

using morva::test::Result;
using morva::test::runMorva;

// Runs the real program on small inputs and checks exit status, standard output and standard
// error, and in some tests the files left behind. Batch keeps one temporary folder per test; run()
// writes the program text there and passes it to runMorva after the given options. Tests of
// started programs add shell scripts that leave a file as their trace, and poll for it, since such
// a program may still be working when the batch run has ended.
struct Batch {
    QTemporaryDir dir;
    QString write(const QByteArray& bytes, const char* name = "p.txt") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    Result run(const QByteArray& program, QStringList extra = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        extra.prepend(QStringLiteral("--batch"));
        // The program always goes to p.txt, replacing the one before, so other files a test needs
        // must have other names. Its path comes last, after the options and their values.
        extra.append(write(program));
        return runMorva(extra, {}, env);
    }
};

} // namespace

TEST(BatchMode, PrintsLinesLabelsAndStatus) {
    struct Case { QByteArray program; int exit; std::string out; std::string errStart; };
    // Standard output must match in full, standard error only at its start. ErPt counts characters
    // from 1: k fails at 1, and 1.8E308, seven characters long, at 7. h1FFFFFFFF is 2^33 - 1,
    // which does not fit in 32 bits. A faulty program ends with status 1, a halted one with 0.
    const std::vector<Case> cases = {
        {"5", 0, " 5\n", "Lbl2: \nLbl3: PgEnd (VB)  "},
        {"5E", 0, "", "Lbl2: \nLbl3: E (VB)"},
        {"   ", 0, " 0.1\n", "Lbl2: \nLbl3: PgEnd (VB)  "},
        {"k", 1, " k [006B] (6B)   コードでない\nErPt=1  [EXE]\n", "Lbl2: \nLbl3: \nLbl4: \n"},
        {"1.8E308", 1, " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308\nErPt=7  [EXE]\n", "Lbl2: "},
        {"h1FFFFFFFF", 0, " 8589934591\n", "Lbl2: "},
        {"5,", 0, " 5\n", "Lbl2: 5  5  再開 ⇒ F11, F12\nLbl3: HLT 2  "},
    };
    Batch b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        Result r = b.run(c.program);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    }
    // The prefixes above stop early in the label text; these two runs check parts that come later.
    Result blanks = b.run("   ");
    EXPECT_NE(blanks.err.find("s  DLL0  VB0\nLbl4: \n"), std::string::npos) << blanks.err;
    // Standard error begins with the labels at the halt (HLT 2) and later has those of the
    // program's end, so the run was resumed after the comma.
    Result halted = b.run("5,");
    EXPECT_NE(halted.err.find("Lbl3: PgEnd (VB)  "), std::string::npos) << halted.err;
}

TEST(BatchMode, ReadsCodePage932AndUtf8WithBom) {
    Batch b;
    // "あ" in CP932 is 82 A0; inside a comment it is not executed.
    Result cp = b.run("1 ;\x82\xA0\r\n2");
    EXPECT_EQ(cp.exit, 0) << cp.err;
    EXPECT_EQ(cp.out, " 2\n");
    Result unknown = b.run("\x82\xA0");
    EXPECT_EQ(unknown.out, " あ [3042] (82A0)   コードでない\nErPt=1  [EXE]\n");
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
    // and the 3 would become part of it.
    Result bom = b.run("\xEF\xBB\xBF" "3 ;\xE3\x81\x82\n4");
    EXPECT_EQ(bom.exit, 0) << bom.err;
    EXPECT_EQ(bom.out, " 4\n");
    // A text that is not what it claims is refused, naming the offset of the
    // first bad byte in the file (a byte-order mark counts).
    struct Bad { QByteArray program; std::string report; };
    // A character cut off or malformed is reported at its first byte. "1+2=" with CR LF is 6
    // bytes, so the bad pair is at 6; a byte-order mark of 3 bytes plus "3 ;" also gives 6,
    // although it is the end of the text that is missing there.
    for (const Bad& c : std::vector<Bad>{{"1 \x82", "not a CP932 text (byte offset 2)"},
                                         {QByteArray("\x80", 1), "not a CP932 text (byte offset 0)"},
                                         {"1+2=\r\n\x85\x40", "not a CP932 text (byte offset 6)"},
                                         {"\xEF\xBB\xBF\xFF", "not a UTF-8 text (byte offset 3)"},
                                         {"\xEF\xBB\xBF" "3 ;\xE3\x81", "not a UTF-8 text (byte offset 6)"},
                                         {"\xEF\xBB\xBF" "12=\xC0\x80", "not a UTF-8 text (byte offset 6)"}}) {
        SCOPED_TRACE(c.report);
        Result r = b.run(c.program);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "morva: " + b.dir.filePath(QStringLiteral("p.txt")).toStdString() + ": " + c.report + "\n");
    }
}

TEST(BatchMode, StandardInputAndBadArguments) {
    // A dash as the file name reads the program from standard input.
    Result in = runMorva({QStringLiteral("--batch"), QStringLiteral("-")}, "6");
    EXPECT_EQ(in.exit, 0);
    EXPECT_EQ(in.out, " 6\n");

    // In turn: no program, an unknown option, a file that does not exist, two programs, and --png
    // without its value. All end with status 2 and a message on standard error, unlike a fault in
    // the program, which gives status 1 and is reported on standard output.
    for (QStringList args : {QStringList{QStringLiteral("--batch")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("--nope"), QStringLiteral("x")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("/nonexistent/p.txt")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("a"), QStringLiteral("b")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("x"), QStringLiteral("--png")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Result r = runMorva(args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("morva: ", 0), 0u) << r.err;
    }
}

TEST(BatchMode, PngHoldsThePictureBox) {
    Batch b;
    const QString png = b.dir.filePath(QStringLiteral("out.png"));
    Result r = b.run("12345", {QStringLiteral("--png"), png});
    ASSERT_EQ(r.exit, 0) << r.err;
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    // The bottom right corner is clear of the printed number, so it gives the background to
    // compare with.
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    EXPECT_EQ(QColor(bg), QColor(0x8F, 0x8F, 0x8F));
    // The number is printed in the first column near the top.
    int ink = 0;
    for (int y = 0; y < img.height() / 5; ++y)
        for (int x = 0; x < img.width() / 4; ++x) ink += img.pixel(x, y) != bg;
    // Asking for more than 20 differing pixels keeps a few stray ones from passing for digits.
    EXPECT_GT(ink, 20);
}

TEST(BatchMode, MissingEngineLibraryIsReported) {
    Batch b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // MORVA_KEP sets the path of the engine library, and the report repeats that path as given.
    env.insert(QStringLiteral("MORVA_KEP"), QStringLiteral("/nonexistent/libkep.so"));
    Result r = b.run("5", {QStringLiteral("--engine")}, env);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, " libkep.so がない  /nonexistent/libkep.so\n");
}

TEST(BatchMode, OutsideProgramsOfARunReallyStart) {
    Batch b;
    const QString made = b.dir.filePath(QStringLiteral("made"));
    // ExctF3 is the command line that %A3 in a program starts.
    const QString ini = b.write("[Main]\r\n[ExctF]\r\nExctF3=touch " + QFile::encodeName(made) + "\r\n",
                                "KEP.INI");
    Result r = b.run("%A3 5", {QStringLiteral("--ini"), ini});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The run does not wait for the program it starts, so the file may appear after the exit; the
    // loop allows it up to 5 seconds.
    for (int i = 0; i < 100 && !QFile::exists(made); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(made));

    // One that cannot start is reported, not counted as started.
    const QString bad = b.write("[Main]\r\n[ExctF]\r\nExctF3=/nonexistent/program\r\n", "BAD.INI");
    Result f = b.run("%A3 5", {QStringLiteral("--ini"), bad});
    EXPECT_EQ(f.exit, 1) << f.out;
}

namespace {

// A small shell script in a folder of the test.
QString script(const QTemporaryDir& dir, const char* folder, const char* name, const QByteArray& body) {
    QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    const QString path = dir.filePath(QString::fromLatin1(folder) + QChar('/') + QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool waitFor(const QString& path) {
    // Polls for up to 5 seconds. That the file exists does not mean its writer has finished, so
    // callers that read it need a further sign of completeness.
    for (int i = 0; i < 200 && !QFile::exists(path); ++i) QThread::msleep(25);
    return QFile::exists(path);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing file reads as empty, which lets a caller poll the contents before the file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BatchMode, StartedProgramsWriteNothingIntoTheRunsOutput) {
    Batch b;
    const QString done = b.dir.filePath(QStringLiteral("done"));
    // The script talks on both streams first and touches its argument last. Once that file exists,
    // any text that leaked is already in the files checked below.
    const QString sh = script(b.dir, "tools", "talk.sh",
                              "echo TALK-OUT\necho TALK-ERR >&2\ntouch \"$1\"\n");
    const QString ini = b.write("[Main]\r\n[ExctF]\r\nExctF3=" + QFile::encodeName(sh) + " " +
                                    QFile::encodeName(done) + "\r\n",
                                "KEP.INI");
    const QString prog = b.write("%A3 5");
    // Files, not pipes: what the started program writes after the batch
    // run ended still lands there.
    const QString out = b.dir.filePath(QStringLiteral("out")), err = b.dir.filePath(QStringLiteral("err"));
    QProcess p;
    p.setProgram(QStringLiteral(MORVA_BIN));
    p.setArguments({QStringLiteral("--batch"), QStringLiteral("--ini"), ini, prog});
    p.setStandardOutputFile(out);
    p.setStandardErrorFile(err);
    p.start();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << readAll(err).toStdString();
    // Without this wait, the checks below could pass merely because the script had not spoken yet.
    ASSERT_TRUE(waitFor(done)) << "the script did not run: " << readAll(err).toStdString();
    EXPECT_EQ(readAll(out).toStdString(), " 5\n");
    EXPECT_EQ(readAll(err).indexOf("TALK"), -1) << readAll(err).toStdString();
}

TEST(BatchMode, AQuotedProgramPathWithBlanksStartsWithItsArguments) {
    Batch b;
    const QString record = b.dir.filePath(QStringLiteral("args"));
    // The script writes to a .part file and renames it, so the record appears under its final name
    // only when complete and waitFor is enough before reading it.
    const QString sh = script(b.dir, "my tools", "args.sh",
                              "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" +
                                  QFile::encodeName(record) + ".part\"\nmv \"" + QFile::encodeName(record) +
                                  ".part\" \"" + QFile::encodeName(record) + "\"\n");
    const QByteArray folder = QFile::encodeName(QFileInfo(sh).absolutePath());
    // In the argument, %1 becomes the folder and the rest, ":\x.txt", stays as written, whereas
    // the command word of the same form still has to lead to args.sh in that folder.
    const std::string macroArg = QByteArray("[" + folder + ":\\x.txt]").toStdString();
    struct Case { QByteArray exctf; std::string args; };
    // Either kind of quote holds a path with a blank together and is removed, and the other kind
    // can be used for the arguments: 'a b' c arrives as two words, a b and c.
    for (const Case& c : std::vector<Case>{
             {"\"" + QFile::encodeName(sh) + "\" 'a b' c", "[a b][c]"},
             {"'" + QFile::encodeName(sh) + "' \"it's\"", "[it's]"},
             // The drive macro's value has a blank and stays one word.
             {"%1:\\args.sh %1:\\x.txt", macroArg}}) {
        SCOPED_TRACE(c.exctf.toStdString());
        // A record left by the previous case would end the wait at once and be compared instead of
        // the new one.
        QFile::remove(record);
        const QString ini = b.write("%1=" + folder + "\r\n[Main]\r\n[ExctF]\r\nExctF3=" + c.exctf + "\r\n",
                                    "KEP.INI");
        Result r = b.run("%A3 5", {QStringLiteral("--ini"), ini});
        ASSERT_EQ(r.exit, 0) << r.out << r.err;
        ASSERT_TRUE(waitFor(record));
        EXPECT_EQ(readAll(record).toStdString(), c.args);
    }
    // Unquoted, the blank splits the path: the report names what it tried.
    const QString ini = b.write("[Main]\r\n[ExctF]\r\nExctF3=" + QFile::encodeName(sh) + "\r\n", "KEP.INI");
    Result r = b.run("%A3 5", {QStringLiteral("--ini"), ini});
    EXPECT_EQ(r.exit, 1);
    // The script lies in "my tools", so the first word of the unquoted path ends in "my".
    const std::string tried = QFile::encodeName(b.dir.filePath(QStringLiteral("my"))).toStdString();
    EXPECT_NE(r.out.find(" %A3  " + tried + " を起動できない (見つからない)"), std::string::npos) << r.out;
}

TEST(BatchMode, SessionRequestsRunOnlyWithAllowSession) {
    // Fake session tools, and nothing else on the path: the real ones can
    // never be reached from this test.
    Batch b;
    const QString calls = b.dir.filePath(QStringLiteral("calls"));
    const QString bin = b.dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    for (const char* tool : {"systemctl", "loginctl"}) {
        const QString path = bin + QChar('/') + QString::fromLatin1(tool);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each fake tool appends its own name and arguments to the calls file. It needs nothing
        // from PATH: the shell is named in full and echo is built into it.
        f.write("#!/bin/sh\necho \"" + QByteArray(tool) + " $*\" >> \"" + QFile::encodeName(calls) + "\"\n");
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin);
    // With no session id and an empty user name, the log-out request has only the numeric user id
    // left to name, which is what the last check expects.
    env.remove(QStringLiteral("XDG_SESSION_ID"));
    env.insert(QStringLiteral("USER"), QString());

    // Refused requests are skipped one by one with a message each, and the run goes on to print 5
    // and end with status 0.
    Result refused = b.run("%WSD %WRB %WLO %WPO %WPE 5", {}, env);
    EXPECT_EQ(refused.exit, 0) << refused.err;
    EXPECT_EQ(refused.out, " 5\n");
    for (const char* c : {"%WSD", "%WRB", "%WLO", "%WPO", "%WPE"})
        EXPECT_NE(refused.err.find(std::string("morva: ") + c + " skipped"), std::string::npos) << refused.err;
    // A tool started against the rule would run on its own, so it gets a moment to leave its trace
    // before the absence of the file is taken as proof.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(calls)) << readAll(calls).toStdString();

    Result allowed = b.run("%WLO 5", {QStringLiteral("--allow-session")}, env);
    EXPECT_EQ(allowed.exit, 0) << allowed.out << allowed.err;
    ASSERT_TRUE(waitFor(calls));
    // The shell creates the file when it opens the redirection, before echo has written to it. The
    // closing newline shows that the line is complete; the wait for it is at most 1 second.
    for (int i = 0; i < 40 && !readAll(calls).endsWith('\n'); ++i) QThread::msleep(25);
    EXPECT_EQ(readAll(calls).toStdString(), "loginctl terminate-user " + std::to_string(::getuid()) + "\n");
}

TEST(BatchMode, HelpPrintsTheUsageOfTheWindowAndOfBatchMode) {
    // Asking for help is a success: the text goes to standard output and standard error stays
    // empty, with or without --batch.
    for (QStringList args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("--help")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Result r = runMorva(args);
        EXPECT_EQ(r.exit, 0);
        EXPECT_EQ(r.out.rfind("usage: morva [FILE]\n", 0), 0u) << r.out;
        for (const char* opt : {"--batch", "--engine", "--ini", "--allow-session", "--png", "--data", "--mem"})
            EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
        EXPECT_EQ(r.err, "");
    }
}
