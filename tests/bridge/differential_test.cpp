// F11 against F12: the same program through the interpreter and through the
// engine must print the same lines, leave the same memories and registers
// and end with the same report. What the two may do differently is allowed
// here one rule at a time, each saying why; everything else is a fault.
//
// The random count is 5000 programs; a longer run by hand:
//   MORVA_DIFF_COUNT=50000 MORVA_DIFF_SEED=7 build/bin/test_bridge --gtest_filter='Differential.Random*'
#include "bridge/engine_runner.h"
#include "fuzz/program_generator.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace morva;
using morva::test::EngineRunner;
using morva::test::kepPath;

namespace {

// The engine computes in extended precision and rounds to a Double only on
// the way out, the interpreter rounds every step; its logarithms, arc and
// hyperbolic functions are also kept unrounded where the interpreter cuts
// them to 15 digits. A relative 1e-9 holds for the programs compared here
// (sums of a few hundred terms at most).
bool near(double a, double b) {
    if (a == b) return true;
    if (std::isnan(a) || std::isnan(b)) return false;
    // The interpreter rounds those results to 15 digits: tanh 21 is 1 there,
    // 1 - 1.1E-18 in the engine, and its logarithm 0 against -1.6E-18.
    if ((a == 0 || b == 0) && std::fabs(a + b) < 1e-14) return true;
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

long double extendedAt(const std::array<int32_t, kep::kXMmryExtCells>& cells, size_t slot) {
    long double v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(cells.data()) + 10 * slot, 10);
    return v;
}

// What a run left for the user: the printed lines without the report, and
// the report sorted into the kind of failure it names.
struct Outcome {
    QStringList lines;
    bool failed = false;
    QString what;      // kind of failure, the same word for both sides
    QString message;   // the report's first line as shown
    int pos = 0;       // the position reported
};

QString interpreterClass(const Workbench& w, const QString& m) {
    const QString k = w.ErrKind;
    if (k == u"OnEr") return QStringLiteral("fault %1").arg(w.ErrNumber);
    if (k == u"MEr") return QStringLiteral("M range");
    if (k == u"NEr") return QStringLiteral("N range");
    if (k == u"XEr") return QStringLiteral("X range");
    if (k == u"JEr") return QStringLiteral("J range");
    if (k == u"TmpMEr") return QStringLiteral("32-bit range");
    if (k == u"tmpMVBEr") return QStringLiteral("exponent range");
    if (k == u"LEr") return m.startsWith(u'G') ? QStringLiteral("G range")
                            : m.startsWith(u'C') ? QStringLiteral("C range")
                                                 : QStringLiteral("label range");
    if (m == u"÷0" || m == u"1÷0") return QStringLiteral("division by zero");
    if (m == u"√[-]") return QStringLiteral("root of a negative");
    if (m.contains(QStringLiteral("文字列の最後を示す _ がない"))) return QStringLiteral("no closing _");
    if (m == u"範囲外   X!   0 < X") return QStringLiteral("factorial of a negative");
    if (m == u"範囲外   X!   X ≦ 170") return QStringLiteral("factorial range");
    if (m == u"範囲外   X A  |X| ≦ 308") return QStringLiteral("power of ten range");
    if (m == u"範囲外   X B  |X| ≦ 1023") return QStringLiteral("power of two range");
    if (m.startsWith(u"hs  x(") || m.startsWith(u"hc  x(") || m.startsWith(u"ht  x("))
        return QStringLiteral("hyperbolic range");
    if (m.startsWith(u"hac  x(")) return QStringLiteral("hac range");
    if (m.startsWith(u"hat  x^2 (")) return QStringLiteral("hat range");
    if (m == u"JX  22000 < X") return QStringLiteral("J range");   // gJ; the engine's is error 78
    if (m == u"U__") return QStringLiteral("U letter");
    if (m == u"U  Lbl") return QStringLiteral("U label");
    if (m == u"U  テキストの最後を超えている") return QStringLiteral("U end");
    if (m.endsWith(QStringLiteral("   コードでない"))) return QStringLiteral("not a command ") + m.left(1);
    // A wrong character where a command needs a certain one: the
    // interpreter names the command so far and "_".
    if (m.endsWith(u'_') || m.endsWith(u"_ ") || m.startsWith(u"^_") || m == u"E+_,  E-_" || m == u"数字でない" ||
        m.endsWith(QStringLiteral("_  (1～9, _)")))
        return QStringLiteral("wrong character");
    return m;
}

// The engine's reports are made from its error code (its messages replace
// the interpreter's for every error it finds itself).
QString engineClass(int code, const QString& m) {
    switch (code) {
    case 0: return QStringLiteral("division by zero");
    case 1: case 2: case 3: case 4: return QStringLiteral("wrong character");
    case 6: return QStringLiteral("factorial of a negative");
    case 12: return QStringLiteral("root of a negative");
    case 16: return QStringLiteral("U label");
    case 17: return QStringLiteral("U letter");
    case 18: return QStringLiteral("U end");
    case 19: return QStringLiteral("no closing _");
    case 50: return QStringLiteral("hyperbolic range");
    case 51: return QStringLiteral("hac range");
    case 52: return QStringLiteral("hat range");
    case 53: return QStringLiteral("factorial range");
    case 54: return QStringLiteral("power of two range");
    case 70: return QStringLiteral("label range");
    case 71: return QStringLiteral("M range");
    case 72: return QStringLiteral("N range");
    case 73: return QStringLiteral("X range");
    case 74: return QStringLiteral("G range");
    case 75: return QStringLiteral("C range");
    case 78: return QStringLiteral("J range");
    case 100: return QStringLiteral("power of ten range");
    case 102: return QStringLiteral("not a number");
    case 1000: return QStringLiteral("not a command ") + m.left(1);
    default: return m;   // the same text on both sides (jumps, calls, brackets, logarithms, refusals)
    }
}

Outcome outcome(const EngineRunner& r, const QStringList& printed) {
    Outcome o;
    o.lines = printed;
    o.failed = r.failed();
    if (!o.failed) return o;
    const Workbench& w = *r.wb;
    // The report is printed last; its lines are compared through `what`.
    QStringList report = w.ErrReport.split(QStringLiteral("\r\n"));
    while (!report.isEmpty() && report.last().isEmpty()) report.removeLast();
    for (qsizetype i = 0; i < report.size() && !o.lines.isEmpty(); ++i) o.lines.removeLast();
    const bool engine = w.ErrKind == u"DLLEr";
    QString first = report.value(0);
    o.message = first;
    o.pos = w.ErrPos;
    if (engine) first.remove(0, 7);                              // "エラー    "
    else if (first.startsWith(u' ')) first.remove(0, 1);
    o.what = engine ? engineClass(w.EngErr[100], first) : interpreterClass(w, first);
    return o;
}

// Interpreter reports where the engine by design goes on: its limits are
// those of extended precision (exponents to ±4932, "A", "B", "!", the
// hyperbolic functions), it carries values beyond the Double range instead
// of overflowing, "l" with any letter is its common logarithm, and "^" of
// a zero base stays 0. From there on the two runs differ by design.
bool interpreterOnlyLimit(const Outcome& vb) {
    static const char* const kinds[] = {"exponent range", "power of ten range", "power of two range",
                                        "factorial range", "hyperbolic range", "fault 6", "fault 5"};
    for (const char* k : kinds)
        if (vb.what == QString::fromUtf8(k)) return true;
    return vb.message == QStringLiteral(" l_");
}

// Lines alike: numbers within the precision allowance, other text as
// written. A number may lead a line with text behind it (J" joins a J text
// to the last data line).
bool sameLines(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    static const QRegularExpression lead(QStringLiteral("^ ?-?[0-9]+(\\.[0-9]+)?(E[+-][0-9]+)?"));
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QRegularExpressionMatch x = lead.match(a[i]), y = lead.match(b[i]);
        if (x.hasMatch() && y.hasMatch()) {
            if (!near(x.captured().toDouble(), y.captured().toDouble()) ||
                a[i].mid(x.capturedLength()) != b[i].mid(y.capturedLength()))
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

struct Tally {
    int compared = 0, bothFailed = 0, limits = 0;
    std::map<std::string, int> reports;   // what the reports named, both sides alike or by design
};

// Empty when the two runs agree, else what differs.
std::string compare(const QString& program, Tally* tally = nullptr,
                    const std::function<void(EngineRunner&)>& prepare = nullptr) {
    EngineRunner vb, dll;
    if (prepare) { prepare(vb); prepare(dll); }
    // A program that does not end is a fault of the generator or of a side:
    // stopped after a few seconds and named.
    bool endless = false;
    for (EngineRunner* r : {&vb, &dll}) {
        r->host.onYield = [r, &endless, start = QDateTime::currentMSecsSinceEpoch()] {
            if (r->wb->PgON == 1 && QDateTime::currentMSecsSinceEpoch() - start > 5000) {
                endless = true;
                r->in.ProgramOff();
            }
        };
    }
    const Outcome a = outcome(vb, vb.run(program));
    const Outcome b = outcome(dll, dll.f12(program));
    if (endless) return "did not end: F11 " + vb.out() + " | F12 " + dll.out() + "\n";
    if (tally) ++tally->compared;
    std::string d;
    auto differ = [&](const std::string& what) { d += what + "\n"; };
    // Where both stop at the same place, with the same X, for the same
    // reason the rest is compared as usual (a loop may reach the
    // interpreter's limit in one pass and the engine's in a later one).
    const bool samePlace = b.failed && b.what == a.what && a.pos == b.pos && near(vb.wb->TmpReg[0], dll.wb->TmpReg[0]);
    if (a.failed && interpreterOnlyLimit(a) && !samePlace) {
        if (tally) ++tally->limits, ++tally->reports["F11 only: " + a.what.toStdString()];
        return d;
    }
    // "E" before a digit or sign ends an interpreter run wherever it is not
    // part of a literal (a skip may land on the "E" of "1E3"); the engine
    // scales X by that power of ten and goes on.
    if (vb.wb->EEnd == 1 && !a.failed) {
        const QChar next = vb.wb->EndPt < program.size() ? program[vb.wb->EndPt] : QChar();
        if ((next.isDigit() || next == u'+' || next == u'-') && !(dll.wb->EEnd == 1 && dll.wb->EndPt == vb.wb->EndPt)) {
            if (tally) ++tally->limits, ++tally->reports["F11 only: E before a number"];
            return d;
        }
    }
    if (a.failed != b.failed) differ("one side reported an error");
    else if (a.failed) {
        if (tally) ++tally->bothFailed, ++tally->reports[a.what.toStdString() + " | " + b.what.toStdString()];
        // "as" and "ac" beyond ±1: a fault of the argument in the
        // interpreter, a value that is not a number at the engine's next step.
        const bool nan = a.what == u"fault 5" && b.what == u"not a number";
        // A negative cell number reached indirectly: a subscript fault in
        // the interpreter, outside the range 0..limit in the engine.
        const bool negative = a.what == u"fault 9" && b.what.endsWith(QStringLiteral(" range"));
        if (a.what != b.what && !nan && !negative)
            differ("report: " + a.message.toStdString() + " | " + b.message.toStdString());
        // "U" reports where its reading stands: the interpreter behind the
        // last number it read (or on the first cell number before a wrong
        // letter), the engine on the character it looks at.
        else if (a.pos != b.pos && a.what != u"U end" && a.what != u"U letter")
            differ("position " + a.what.toStdString() + ": " + std::to_string(a.pos) + " | " + std::to_string(b.pos));
    }
    if (a.lines.size() != b.lines.size()) {
        differ("printed " + std::to_string(a.lines.size()) + " lines against " + std::to_string(b.lines.size()));
    } else {
        for (qsizetype i = 0; i < a.lines.size(); ++i)
            if (!sameLines({a.lines[i]}, {b.lines[i]}))
                differ("line " + std::to_string(i) + ": " + a.lines[i].toStdString() + " | " +
                       b.lines[i].toStdString());
    }
    const Workbench &u = *vb.wb, &v = *dll.wb;
    if (!a.failed && !near(u.TmpReg[0], v.TmpReg[0]))
        differ("X: " + std::to_string(u.TmpReg[0]) + " | " + std::to_string(v.TmpReg[0]));
    // Y may still hold the start value of X (0.1 and 0.001).
    const bool startY = u.TmpReg[1] == 0.1 && v.TmpReg[1] == 0.001;
    if (!a.failed && !startY && !near(u.TmpReg[1], v.TmpReg[1]))
        differ("Y: " + std::to_string(u.TmpReg[1]) + " | " + std::to_string(v.TmpReg[1]));
    if (!a.failed && !sameLines(u.lbl[Lbl2].split(QStringLiteral("  ")), v.lbl[Lbl2].split(QStringLiteral("  "))))
        differ("Lbl2: " + u.lbl[Lbl2].toStdString() + " | " + v.lbl[Lbl2].toStdString());
    if (u.IntReg[0] != v.IntReg[0])
        differ("IntX: " + std::to_string(u.IntReg[0]) + " | " + std::to_string(v.IntReg[0]));
    for (size_t k = 0; k < 45; ++k) {
        if (!near(u.NMmry[k], v.NMmry[k]))
            differ("N" + std::to_string(k) + ": " + std::to_string(u.NMmry[k]) + " | " + std::to_string(v.NMmry[k]));
        if (u.MMmry[k] != v.MMmry[k])
            differ("M" + std::to_string(k) + ": " + std::to_string(u.MMmry[k]) + " | " + std::to_string(v.MMmry[k]));
        // The engine keeps its X memories apart, in extended precision.
        const double xe = double(extendedAt(v.XMmryExt, k));
        if (!near(u.XMmry[k], xe))
            differ("X" + std::to_string(k) + ": " + std::to_string(u.XMmry[k]) + " | " + std::to_string(xe));
    }
    // The interpreter starts every data line with a line break, the engine
    // only after a text already shown.
    QString f11 = u.rc.DtTxBox;
    if (f11.startsWith(QStringLiteral("\r\n")) && !v.rc.DtTxBox.startsWith(QStringLiteral("\r\n"))) f11.remove(0, 2);
    if (!sameLines(f11.split(QStringLiteral("\r\n")), v.rc.DtTxBox.split(QStringLiteral("\r\n"))))
        differ("data text: " + f11.toStdString() + " | " + v.rc.DtTxBox.toStdString());
    for (size_t k = 0; k < 13; ++k)
        if (u.rc.JMmry[k] != v.rc.JMmry[k])
            differ("J" + std::to_string(k) + ": " + u.rc.JMmry[k].toStdString() + " | " + v.rc.JMmry[k].toStdString());
    if (!d.empty()) d = "F11:\n" + vb.out() + "\nF12:\n" + dll.out() + "\n" + d;
    return d;
}

// J cells for the J commands of the random programs: numbers and words.
void textsInJ(EngineRunner& r) {
    static const char* const texts[] = {"12", "-7.25", "abc", "3E2", "0", " 42", "x1", "99999", "2.5", "-0", "Zz", "7"};
    for (size_t k = 0; k < std::size(texts); ++k) r.wb->rc.JMmry[k] = QString::fromUtf8(texts[k]);
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

TEST(Differential, EdgePrograms) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const char* programs[] = {
        // equality and order at the edge
        "0.1+0.2=n1 0.3n2 N1", "1 Z=_ 2 _ 3", "0 Z=_ 2 _ 3", "-0 Z=_ 2 _ 3", "1E-300 Z>_ 2 _ 3",
        "5n1 5 ZN1=_ 7 _ 8", "5n1 6 ZN1<_ 7 _ 8", "5n1 4 zN1>=_ 7 _ 8",
        // literals at and beyond 2^31 and the Double limits
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "2147483647.5",
        "-2147483647.5", "2147483646.5", "1.7976931348623157E308", "2E308", "2.2250738585072014E-308",
        "4.9E-324", "1E-400", "1E400",
        // integer part of X at the edges
        "2147483647 I", "2147483648 I", "-2147483648 I", "-2147483649 I", "2147483647.5 I",
        "-2147483647.5 I", "2147483647m1 M1", "2147483648m1 M1", "-2147483649m1 M1",
        // cells just inside and just outside
        "1n2050 N2050", "1n2051", "1m20050 M20050", "1m20051", "1x1050 X1050", "1x1051", "N2051", "M20051",
        // arithmetic edges
        "1/0=", "0/0=", "1E308*10=", "-1E308*10=", "1E-308/1E10=", "2r", "-2r", "0la", "-1la", "1E308 1E308+=",
        // flow
        "G5", "C5", "R", "0x1 :L1 3 LX1I_ X1 G1 _ 7", "0x2 :L1 5 LX2I_ C2 G1 _ E :L2 X2*X2= R",
        // strict comparisons at equality: true only with "=" added
        "0 Z<_ 2 _ 3", "0 Z>_ 2 _ 3", "0 Z<=_ 2 _ 3", "0 Z>=_ 2 _ 3", "0 Z==_ 2 _ 3", "1 Z==_ 2 _ 3",
        "1 Z==1 0123456789 3", "5n1 4 zN1==_ 7 _ 8", "5m1 5 zM1==_ 7 _ 8",
        "5n1 5 zN1<_ 7 _ 8", "5n1 5 zN1>_ 7 _ 8", "5n1 5 zN1<=_ 7 _ 8", "5n1 5 zN1=_ 7 _ 8",
        "5m1 5 zM1<_ 7 _ 8", "5m1 5 zM1>_ 7 _ 8", "5m1 5 zM1>=_ 7 _ 8", "5m1 5.4 zM1=_ 7 _ 8",
        "2.5x1 2.5 zX1<_ 7 _ 8", "2.5x1 2.5 zX1>_ 7 _ 8", "2.5x1 2.5 zX1=_ 7 _ 8",
        "-3n1 -3 zN1<1 0123456789 8", "-3n1 -3 zN1>=1 0123456789 8",
        "2147483647n1 2147483647 zN1<_ 7 _ 8", "2147483647m1 2147483647 zM1=_ 7 _ 8",
        "-2147483648m1 -2147483648 zM1>_ 7 _ 8", "1E-300/1E10= Z=_ 2 _ 3", "1E-300/1E10= Z<_ 2 _ 3",
        "0x1 :L1 5 LX1I_ X1 G1 _ 9", "5n1 0x1 :L1 N1 LX1I_ G1 _ X1", "0n1 :L1 3 LN1I_ G1 _ N1",
        // literals at and beyond 2^31, then through "=", "I", "m" and M
        "2147483647.5=", "2147483646.5=", "-2147483648.5=", "-2147483647.5=", "2147483648=", "-2147483649=",
        "2147483647m1 1+M1=", "2147483647 2147483647+= I", "4294967295m1 M1", "-2147483648 m1 M1~",
        "2147483647 gx gX I", "2147483647.4 I m1 M1", "2147483648.6 I", "h7FFFFFFF m1 M1", "b1111111111111111111111111111111",
        // wrong characters and missing pieces, reported in each side's words
        "G_", "GN_", "1 Z=x 2", "1 Zx 2", "1 zQ 2", "1 zN_ 2", "1 zN1= 2", "1 LQ 2", "1 LN1Q_ 2", "1 LN1Ix 2",
        "1 Z=_ 2", "1n1 1 LN1I_ 5", ":L1X 5 G1", "5 ::L3 G3", "N_", "Ni_", "NiM_", "NM_", "NN2051", "NM20051",
        "NX1051", "GN2051", "GM20051", "GX1051", "G10001", "C10001", "C1 :L1 C1", "1 2 3 Y", "0 d", "-4 r",
        "-1!", "1 hat", "0.5 hac", "2 as", "-1m1 nM1", "1 )", "0^-1",
        // data read after a label (whole numbers: "." and a lone sign are
        // read differently, the engine skipping them)
        "5 U1N3 N1+N2+N3=' E :L5 10 20 30", "5 U1M3 M1+M2+M3=' E :L5 10 -20 30", "5 U1X3 X1+X2+X3=' E :L5 10 20 30",
        "5 U1N3 N1+N2+N3=' E :L5 10 +20 30 40", "2n1 3n2 5 U1n2 N2+N3=' E :L5 10 20 30 40",
        "5 U1N3 N1+N2+N3=' E :L5 10 x-20 ;7 8\r\n 30 40", "5 U1N3 N1+N2+N3=' E :L5 10 99999999999 30 40",
        "5 U1N2 N1' E :L5 10", "10001 U1N3", "6 U1N3", "5 U1Q3 E :L5 1 2 3", "5 U1N2051 E :L5 1 2 3",
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        EXPECT_EQ(compare(QString::fromUtf8(p)), "");
    }
}

TEST(Differential, RandomPrograms) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const int count = envInt("MORVA_DIFF_COUNT", 5000);
    const uint64_t seed = uint64_t(envInt("MORVA_DIFF_SEED", 22));
    Tally t;
    int failures = 0;
    for (int i = 0; i < count && failures < 20; ++i) {
        const std::string p = morva::test::Generator(seed, uint64_t(i), true).program();
        const std::string d = compare(QString::fromStdString(p), &t, textsInJ);
        if (!d.empty()) {
            ++failures;
            ADD_FAILURE() << "program " << i << " (seed " << seed << "): " << p << "\n" << d;
        }
    }
    std::printf("[differential] %d programs compared, %d ended in a report on both sides, "
                "%d stopped at an interpreter-only limit\n", t.compared, t.bothFailed, t.limits);
    for (const auto& [what, n] : t.reports) std::printf("[differential]   %6d  %s\n", n, what.c_str());
    EXPECT_EQ(t.compared, count);
}

namespace {

const QColor kBack = QColor(0x8F, 0x8F, 0x8F);

QColor rgb(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

} // namespace

// Every graph request the bridge serves, through both sides, checked on the
// picture: the same pixels, the same graph cells and, where the case names
// one, the expected colour at a pixel (800 × 400, 100 pixels a unit with
// axis lengths 1). Colours come from integer literals: the engine takes
// them from IntX, the interpreter from X.
TEST(Differential, GraphRequestsDrawTheSamePicture) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    struct Case { std::string program; int x, y; QColor colour; };
    std::vector<Case> cases;
    // Palette colours through gC (points) and gLC (axes); a negative number
    // counts as its absolute value.
    for (int n = 0; n < 16; ++n) {
        const QColor c = rgb(Interp::paletteColour(n));
        cases.push_back({"1 gLx 1 gLy gS " + std::to_string(n) + " gC 1 gx 1 gy gP gE E", 500, 100, c});
        cases.push_back({std::to_string(n) + " gLC gSL gE E", 100, 200, c});
    }
    cases.push_back({"1 gLx 1 gLy gS -3 gC 1 gx 1 gy gP gE E", 500, 100, rgb(Interp::paletteColour(3))});
    cases.push_back({"-12 gLC gSL gE E", 400, 50, rgb(Interp::paletteColour(12))});
    // 16M colours through gc and gLc, at both ends and on each channel.
    for (uint32_t c : {0u, 255u, 65280u, 16711680u, 8421504u, 16777215u}) {
        cases.push_back({"1 gLx 1 gLy gS " + std::to_string(c) + " gc -1 gx 1 gy gP gE E", 300, 100, rgb(c)});
        cases.push_back({std::to_string(c) + " gLc gSL gE E", 100, 200, rgb(c)});
    }
    // The axis lengths set the scale: with X = 2 and Y = 1 the point (2, 1)
    // lies where (1, 1) lies with lengths 1; gLx takes the absolute value;
    // 0 means 1 and 1.
    cases.push_back({"2 gLx 1 gLy gS 255 gc 2 gx 1 gy gP gE E", 500, 100, rgb(255)});
    cases.push_back({"-2 gLx 1 gLy gS 255 gc 2 gx 1 gy gP gE E", 500, 100, rgb(255)});
    cases.push_back({"1 gLx 3 gLy gS 255 gc 1 gx 3 gy gP gE E", 500, 100, rgb(255)});
    cases.push_back({"0 gLx 5 gLy gSL gE E", 400, 50, QColor()});
    cases.push_back({"3 gLx 2 gLy gSL gE E", 100, 200, QColor()});
    // At 98 % of the half range a point is drawn; beyond it not.
    cases.push_back({"1 gLx 1 gLy gS 255 gc 3.915 gx 0 gy gP 3.925 gx gP 0 gx 1.965 gy gP gE E", 791, 200, rgb(255)});
    // Three dimensions: axis lengths X, Y, Z, the rotations, gp and gsL.
    cases.push_back({"1 gLx 1 gLy 1 gLz 0 gRx 0 gRy 0 gRz gs 255 gc 0 gx 1 gy 1 gz gp gE E", 500, 100, rgb(255)});
    cases.push_back({"1 gLx 2 gLy 1 gLz 30 gRx 45 gRy 60 gRz gs 65280 gc 1 gx 1 gy 1 gz gp 0.5 gx gp gE E", -1, -1, QColor()});
    cases.push_back({"2 gLx 1 gLy 3 gLz 20 gRx -35 gRy 10 gRz 255 gLc gsL gE E", -1, -1, QColor()});
    cases.push_back({"1 gLx 1 gLy 1 gLz 0 gRx 0 gRy 0 gRz 16711680 gLc gsL gE E", 400, 200, rgb(16711680)});
    // Draw widths of the axes and of the points.
    cases.push_back({"5 #PXYSz 255 gLc gSL gE E", 100, 202, rgb(255)});
    cases.push_back({"4 #PGrSz 1 gLx 1 gLy gS 255 gc 1 gx 1 gy gP gE E", 501, 101, rgb(255)});
    // J texts at the point, the cells read back.
    cases.push_back({"1 gLx 1 gLy gS 255 gc 1 gx -1 gy 5 gJ gE E", -1, -1, QColor()});
    cases.push_back({"7 gx 8 gy 9 gz 3 gRx 4 gRy 5 gRz 6 gLx 7 gLy 8 gLz gX gY gZ gRX gRY gRZ gLX gLY gLZ", -1, -1, QColor()});
    // Refusals: colour numbers one beyond, gJ beyond 22000, gE without gS,
    // gS without gE.
    for (const char* p : {"16 gC", "-16 gC", "16 gLC", "16777216 gc", "16777216 gLc", "22001 gJ", "gE", "1 gS 2 gP",
                          "gs", "15 gC 16777215 gc 22000 gJ 1"})
        cases.push_back({p, -1, -1, QColor()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(compare(QString::fromStdString(c.program), nullptr,
                          [](EngineRunner& r) { r.wb->rc.JMmry[5] = QStringLiteral("AB"); }),
                  "");
        EngineRunner vb, dll;
        vb.wb->rc.JMmry[5] = dll.wb->rc.JMmry[5] = QStringLiteral("AB");
        vb.run(QString::fromStdString(c.program));
        dll.f12(QString::fromStdString(c.program));
        const QImage &a = vb.wb->pic.image(), &b = dll.wb->pic.image();
        ASSERT_EQ(a.size(), b.size());
        int differing = 0, drawn = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y);
                drawn += a.pixelColor(x, y) != kBack;
            }
        EXPECT_GT(drawn, 0);
        for (size_t k = 0; k <= 10; ++k) {
            // The engine's gLc and gLC put X into the axis colour cell
            // before they ask for the colour; a refused one leaves it there.
            if (k == 10 && dll.failed()) continue;
            EXPECT_EQ(vb.wb->GrfCell[k], dll.wb->GrfCell[k]) << "cell " << k;
        }
        // A report is printed in its own words on each side ("エラー    ",
        // "[DLL]"); compare() has judged it.
        if (vb.failed()) continue;
        EXPECT_EQ(differing, 0);
        if (c.x >= 0) {
            EXPECT_EQ(a.pixelColor(c.x, c.y), c.colour.isValid() ? c.colour : a.pixelColor(c.x, c.y));
            EXPECT_NE(a.pixelColor(c.x, c.y), kBack);
        }
    }
}
