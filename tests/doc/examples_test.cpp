// Every example of the manual runs through batch mode and must print what
// the manual shows, so the manual cannot drift from the program.
//
// The form, kept strict so a slip is a failure and not a skipped example:
//   <pre class="example" [data-engine] [data-line] [data-pending]>PROGRAM</pre>
//   <pre class="output">STANDARD OUTPUT</pre>
//   [<pre class="status">STANDARD ERROR</pre>]
// with nothing but white space between them. "data-engine" runs it as F12
// would. "data-line" gives it a serial line: COM3 of the shipped settings is
// one end of a fresh socat pair whose other end stays open. "data-pending" marks a command that is not built yet: while the run
// answers "このコマンドはまだ使えない" the example is skipped, and once the
// command exists its output is checked like any other. In a status block the
// duration in "… 0.012s  DLL" is not compared.
#include "batch/batch_support.h"
#include "comm/comm_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Example {
    std::string name;   // page, anchor of the entry, number on the page
    QString program, output, status;
    bool hasStatus = false, engine = false, line = false, pending = false;
    std::string fault;  // what is wrong with its form
};

// Test names and failure lines show the example by its name only.
void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

QString unescape(QString s) {
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// A pre block begins with a line break after the tag when the author wants
// the program on its own lines; the browser drops that one break too.
QString body(QString s) {
    if (s.startsWith(QChar('\n'))) s.remove(0, 1);
    return unescape(s);
}

std::vector<Example> parse(const QString& page, const QString& html) {
    std::vector<Example> out;
    static const QRegularExpression pre(
        QStringLiteral("<pre class=\"(example|output|status)\"([^>]*)>(.*?)</pre>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression anchor(QStringLiteral("id=\"(k-[A-Za-z0-9_]+)\""));
    QString entry = QStringLiteral("top");
    qsizetype last = 0;   // end of the previous block
    int n = 0;
    long open = -1;            // the example whose blocks come next (index: out grows)
    char expect = 'e';         // 'e' an example, 'o' its output, 's' a status or an example
    for (auto it = pre.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString between = html.mid(last, m.capturedStart() - last);
        for (auto a = anchor.globalMatch(between); a.hasNext();) entry = a.next().captured(1);
        const QString kind = m.captured(1), attrs = m.captured(2);
        const bool adjacent = between.trimmed().isEmpty();
        if (kind == QStringLiteral("example")) {
            if (expect == 'o' && open >= 0) out[open].fault = "no output block after the example";
            Example e;
            e.name = (page + QChar('_') + entry + QChar('_') + QString::number(++n)).toStdString();
            e.program = body(m.captured(3));
            e.engine = attrs.contains(QStringLiteral("data-engine"));
            e.line = attrs.contains(QStringLiteral("data-line"));
            e.pending = attrs.contains(QStringLiteral("data-pending"));
            QString rest = attrs;
            rest.remove(QStringLiteral("data-engine")).remove(QStringLiteral("data-line")).remove(QStringLiteral("data-pending"));
            if (!rest.trimmed().isEmpty()) e.fault = "unknown attribute: " + rest.toStdString();
            out.push_back(e);
            open = long(out.size()) - 1;
            expect = 'o';
        } else if (kind == QStringLiteral("output")) {
            if (expect != 'o' || open < 0 || !adjacent) {
                if (expect == 'o' && open >= 0) out[open].fault = "no output block after the example";
                Example e;
                e.name = (page + QStringLiteral("_stray_") + QString::number(++n)).toStdString();
                e.fault = "an output block that follows no example";
                out.push_back(e);
                open = -1;
                expect = 'e';
            } else {
                out[open].output = body(m.captured(3));
                expect = 's';
            }
        } else {
            if (expect != 's' || open < 0 || !adjacent) {
                Example e;
                e.name = (page + QStringLiteral("_stray_") + QString::number(++n)).toStdString();
                e.fault = "a status block that follows no output block";
                out.push_back(e);
            } else {
                out[open].status = body(m.captured(3));
                out[open].hasStatus = true;
            }
            open = -1;
            expect = 'e';
        }
        last = m.capturedEnd();
    }
    if (expect == 'o' && open >= 0) out[open].fault = "no output block after the example";
    return out;
}

std::vector<Example> allExamples() {
    std::vector<Example> all;
    const QDir dir(QStringLiteral(MORVA_DOC));
    for (const QString& f : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const auto ex = parse(f.chopped(5), QString::fromUtf8(file.readAll()));
        all.insert(all.end(), ex.begin(), ex.end());
    }
    return all;
}

QString maskDuration(QString s) {
    static const QRegularExpression d(QStringLiteral("  [0-9.E+-]+s  DLL"));
    return s.replace(d, QStringLiteral("  *s  DLL"));
}

// The shipped settings with COM3 on the given device.
QString lineIni(const QString& dir, const QString& device) {
    QFile f(QStringLiteral(MORVA_DOC "/../settings/KEP.INI"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString t = morva::cp932::decode(f.readAll()).text;
    t.replace(QRegularExpression(QStringLiteral("(?m)^CmDv3=.*$")), QStringLiteral("CmDv3=") + device);
    const QString path = QDir(dir).filePath(QStringLiteral("KEP.INI"));
    QFile o(path);
    EXPECT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(morva::cp932::encode(t).bytes);
    return path;
}

class ManualExample : public testing::TestWithParam<Example> {};

TEST_P(ManualExample, PrintsWhatTheManualShows) {
    const Example& e = GetParam();
    ASSERT_TRUE(e.fault.empty()) << e.fault;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("example.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Programs are typed with LF in the page; the text box holds CR LF.
    QString prog = e.program;
    prog.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write("\xEF\xBB\xBF" + prog.toUtf8());
    f.close();
    std::unique_ptr<morva::test::PtyPair> pty;
    QString ini = QStringLiteral(MORVA_DOC "/../settings/KEP.INI");
    if (e.line) {
        pty = std::make_unique<morva::test::PtyPair>();
        if (!pty->ok()) GTEST_SKIP() << "no serial line for the example: socat is missing or failed";
        ini = lineIni(dir.path(), pty->ours());
    }
    QStringList args{QStringLiteral("--batch"), QStringLiteral("--ini"), ini, QStringLiteral("--timeout"),
                     QStringLiteral("20")};
    if (e.engine) args << QStringLiteral("--engine");
    args << file;
    const morva::test::Result r = morva::test::runMorva(args);
    const QString out = QString::fromStdString(r.out), err = QString::fromStdString(r.err);
    if (e.pending && out.contains(QStringLiteral("このコマンドはまだ使えない")))
        GTEST_SKIP() << "command not built yet";
    EXPECT_EQ(out.toStdString(), e.output.toStdString()) << "program:\n" << e.program.toStdString();
    if (e.hasStatus) EXPECT_EQ(maskDuration(err).toStdString(), maskDuration(e.status).toStdString());
    if (e.pending && !HasFailure())
        std::printf("%s: the command works now; drop data-pending\n", e.name.c_str());
}

std::string exampleName(const testing::TestParamInfo<Example>& i) {
    std::string s = i.param.name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Manual, ManualExample, testing::ValuesIn(allExamples()), exampleName);

// The checker itself: a stray output block, a missing one and an unknown
// attribute are faults of the page.
TEST(ManualExampleForm, MalformedBlocksAreFaults) {
    const auto ex = parse(QStringLiteral("t"), QStringLiteral(
        "<h3 id=\"k-G\">G</h3>"
        "<pre class=\"example\">1+2=</pre>\n<pre class=\"output\"> 3\n</pre>"
        "<pre class=\"output\"> 4</pre>"
        "<pre class=\"example\">5</pre><p>text</p><pre class=\"output\"> 5</pre>"
        "<pre class=\"example\" data-x>5</pre><pre class=\"output\"> 5</pre>"
        "<pre class=\"example\">1 &lt; 2 &amp;</pre><pre class=\"output\">\n x\n</pre>"
        "<pre class=\"status\">Lbl2: </pre>"));
    ASSERT_EQ(ex.size(), 6u);
    EXPECT_EQ(ex[3].fault, "an output block that follows no example");
    EXPECT_EQ(ex[0].fault, "");
    EXPECT_EQ(ex[0].name, "t_k-G_1");
    EXPECT_EQ(ex[0].output, QStringLiteral(" 3\n"));
    EXPECT_EQ(ex[1].fault, "an output block that follows no example");
    EXPECT_EQ(ex[2].fault, "no output block after the example");
    EXPECT_NE(ex[4].fault.find("unknown attribute"), std::string::npos);
    EXPECT_EQ(ex[5].program, QStringLiteral("1 < 2 &"));
    EXPECT_EQ(ex[5].output, QStringLiteral(" x\n"));
    EXPECT_TRUE(ex[5].hasStatus);
}

TEST(ManualExampleForm, MarksAreReadTogether) {
    const auto ex = parse(QStringLiteral("t"), QStringLiteral(
        "<pre class=\"example\" data-engine data-line>%CR 1</pre><pre class=\"output\"> 1</pre>"
        "<pre class=\"example\" data-line data-pending>%CR 2</pre><pre class=\"output\"> 2</pre>"));
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0].fault, "");
    EXPECT_TRUE(ex[0].engine && ex[0].line && !ex[0].pending);
    EXPECT_EQ(ex[1].fault, "");
    EXPECT_TRUE(!ex[1].engine && ex[1].line && ex[1].pending);
}

TEST(ManualExampleForm, TheManualHasExamples) { EXPECT_GT(allExamples().size(), 100u); }

} // namespace
