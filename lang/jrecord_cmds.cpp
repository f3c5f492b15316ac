// Record building "j": texts into memory J (literals, program lines, numbers
// as texts, copies and joins, the data box, the clipboard, the text
// memories) and conversions between character forms and codes; and data
// reading "U": numbers written after a label into memory cells.
#include "lang/interp.h"
#include "lang/records.h"
#include "lang/textarg.h"
#include "base/angle_text.h"
#include "base/charform.h"
#include "base/cp932.h"
#include "base/numtext.h"

#include <cmath>

namespace morva {
namespace {

// Procedure names that err() and fault() receive, so a report shows which command stopped. The
// data reader reports as URc, not under the name of its handler.
const QString kjRcTr = QStringLiteral("jRcTr");
const QString kURc = QStringLiteral("URc");

// Which memory a one-argument command addresses.
enum class Arg { J, N, M, TextMemory };

} // namespace

// X, rounded, selects the J cell to write, and the character after the command selects what goes
// into it. PgPt steps onto that character first, and each branch then advances it over its own
// arguments. At the end of the text c is 0, PgPt stays put and the switch ends in its default
// report.
void Interp::jRcTr() {
    RecordState& r = w.rc;
    // The destructor empties WorkText on every way out, early returns and caught faults included.
    struct ClearWork {
        RecordState& r;
        ~ClearWork() { r.WorkText.clear(); }
    } clearWork{r};
    const char16_t c = at(w.PgPt + 1);
    if (c) ++w.PgPt;
    // Ties go to even, so 2.5 selects cell 2 and 3.5 cell 4. The negated test below also refuses
    // NaN, which a plain comparison against the two limits would let through to the cast.
    const double xr = std::nearbyint(w.X());
    if (!(xr >= 0 && xr <= 22000)) {
        err(QStringLiteral("j"), QStringLiteral("JEr"), kjRcTr);
        return;
    }
    const int32_t x = int32_t(xr);
    // A reference, so assigning jx writes the cell at once. Branches that can still fail build
    // their text first and assign last, which keeps the old content after a report.
    QString& jx = r.JMmry[size_t(x)];
    // Cells 0..9 take texts of any length; the others are cut to a page.
    auto cut = [&](QString t) {
        // The limit counts UTF-16 units. Copying a long text from J3 to J12 shortens it, while
        // copying it to J4 does not.
        const qsizetype limit = w.set.TxtEx;
        if (x > 9 && t.size() > limit) t.truncate(limit);
        return t;
    };
    // A "+" right after the command appends.
    auto put = [&](const QString& t, bool mayAppend, bool cutLength) {
        // The look-ahead for "+" works because PgPt already stands on the last character of the
        // argument; call this after the argument has been read, not before.
        const bool append = mayAppend && at(w.PgPt + 1) == u'+';
        if (append) ++w.PgPt;
        // The cut applies to the joined text, so with a limit of 100, a cell of 90 and a new text
        // of 20 the last 10 characters are lost. Literals and single characters pass cutLength
        // false and are stored whole.
        const QString s = append ? jx + t : t;
        jx = cutLength ? cut(s) : s;
    };
    // The argument up to the next blank: a number, or "N" and an N cell.
    auto arg = [&](Arg kind, int32_t& k) {
        // With N5 holding 12, the argument "N5" gives 12, the same as writing "12". The result is
        // checked against the limit of the memory that kind names, and k is set just on success,
        // so callers must return on false.
        ChrTr(1, 0, u" ", LineEnd::Sr, EndMode::ED);
        if (w.ErrStop) return false;
        const QString& t = r.ArgText;
        double v = 0;
        if (t.startsWith(u'N')) {
            // The N index is rounded and checked before it is used, since it comes straight from
            // program text.
            const double n = std::nearbyint(leadingNumber(QStringView(t).mid(1)));
            if (!(n >= 0 && n <= 2050)) {
                err(QStringLiteral("j"), QStringLiteral("NEr"), kjRcTr);
                return false;
            }
            v = w.NMmry[size_t(n)];
        } else {
            v = leadingNumber(t);
        }
        // A cell may hold a fraction: 6.5 becomes 6 and 7.5 becomes 8. Rounding comes before the
        // range tests, so 22000.4 still addresses J cell 22000.
        const double n = std::nearbyint(v);
        switch (kind) {
        case Arg::J:
            if (!(n >= 0 && n <= 22000)) { err(QStringLiteral("j"), QStringLiteral("JEr"), kjRcTr); return false; }
            break;
        case Arg::N:
            if (!(n >= 0 && n <= 2050)) { err(QStringLiteral("j"), QStringLiteral("NEr"), kjRcTr); return false; }
            break;
        case Arg::M:
            if (!(n >= 0 && n <= 20050)) { err(QStringLiteral("j"), QStringLiteral("MEr"), kjRcTr); return false; }
            break;
        case Arg::TextMemory:
            if (!(n >= 0 && n <= 3)) {
                err(QStringLiteral("j") + QChar(c) + QChar('_'), kErMsg, kjRcTr);
                return false;
            }
            break;
        }
        k = int32_t(n);
        return true;
    };
    // J[n] for the code commands: an empty cell writes nothing.
    auto source = [&](int32_t& n) {
        // For an empty cell this shows a message in Lbl2 and returns false without calling err(),
        // so the target keeps its old text. A bad argument is reported by arg instead.
        if (!arg(Arg::J, n)) return false;
        if (!r.JMmry[size_t(n)].isEmpty()) return true;
        setLbl(Lbl2, QStringLiteral("J") + QString::number(n) + QStringLiteral("にデータがない"));
        return false;
    };
    auto textMemory = [&](int32_t n) {
        // Unlike an empty J source, an empty text memory is still returned after the message: "#"
        // then clears the target, and "&" appends nothing.
        if (w.TxtM[size_t(n)].isEmpty())
            setLbl(Lbl2, QStringLiteral("TxtM") + QString::number(n) + QStringLiteral("にデータがない"));
        return w.TxtM[size_t(n)];
    };

    try {
        int32_t n = 0;
        switch (c) {
        // The line scan takes the text, so there is no look-ahead for "+" and no cut to the page
        // limit.
        case u';':
            ChrTrL(1, 0, EndMode::E);
            if (w.ErrStop) return;
            jx = r.ArgText;
            return;
        case u'[':
            ChrTr(1, 0, u"]", LineEnd::N, EndMode::E);
            if (w.ErrStop) return;
            put(r.ArgText, true, false);
            return;
        // The bracketed literal ends at "]", so a "]" inside a text has to be added by this
        // command, usually with "+".
        case u']': put(QStringLiteral("]"), true, false); return;
        case u'L': put(QStringLiteral("\n"), true, false); return;
        case u'R':
            // PgPt must move onto the "L" before put runs, or the test for "+" would look at the
            // "L" itself.
            if (at(w.PgPt + 1) == u'L') {
                ++w.PgPt;
                put(QStringLiteral("\r\n"), true, false);
            } else {
                put(QStringLiteral("\r"), true, false);
            }
            return;
        case u'S':
            if (at(w.PgPt + 1) == u'J') {
                ++w.PgPt;
                put(QString(QChar(0x3000)), true, false);
            } else if (at(w.PgPt + 1) == u'c') {
                ++w.PgPt;
                put(QStringLiteral(";"), true, false);
            } else {
                put(QStringLiteral(" "), true, false);
            }
            return;
        case u'T': put(QStringLiteral("\t"), true, false); return;
        case u'Z': jx.clear(); return;
        case u'D': put(records::dataWhole(w), true, true); return;
        case u'C':
            if (at(w.PgPt + 1) != u'b') {
                // Steps onto the wrong character, if there is one, before the report.
                if (at(w.PgPt + 1)) ++w.PgPt;
                err(QStringLiteral("jC_ "), kErMsg, kjRcTr);
                return;
            }
            ++w.PgPt;
            put(h.clipboardText(), true, true);
            return;
        case u'=':
            if (!arg(Arg::J, n)) return;
            jx = cut(r.JMmry[size_t(n)]);
            return;
        case u'M':
            if (!arg(Arg::M, n)) return;
            jx = QString::number(w.MMmry[size_t(n)]);
            return;
        case u'N':
            if (!arg(Arg::N, n)) return;
            jx = numText(w.NMmry[size_t(n)]);
            return;
        // The binary text goes through a temporary because ABinTr can report an error, and the
        // cell must then stay as it was.
        case u'b': {
            if (!arg(Arg::N, n)) return;
            const QString t = ABinTr(w.NMmry[size_t(n)]);
            if (w.ErrStop) return;
            jx = t;
            return;
        }
        case u'd': case u't': {
            if (!arg(Arg::N, n)) return;
            const double v = w.NMmry[size_t(n)];
            const SexagesimalText s = c == u'd' ? angleText(v) : timeText(v);
            // A value out of range sets the message, yet the text that came back is stored all the
            // same.
            if (s.outOfRange) setLbl(Lbl2, kSexagesimalRange);
            jx = s.text;
            return;
        }
        case u'h': {
            if (!arg(Arg::N, n)) return;
            // Negative values appear in 32-bit two's complement: -1 gives FFFFFFFF, and 255 gives
            // FF without leading zeros. The range test must precede the cast to int32_t.
            const double v = std::nearbyint(w.NMmry[size_t(n)]);
            if (!inIntRange(v)) throw VbFault{6};
            jx = QString::number(uint32_t(int32_t(v)), 16).toUpper();
            return;
        }
        case u'J': case u'j': case u'O': case u'W': case u'B': case u'K': case u'H': {
            if (!arg(Arg::J, n)) return;
            // Source and target may be the same cell; each conversion returns a new text before jx
            // is assigned. An empty source clears the target here, since source() is not used.
            const QString& s = r.JMmry[size_t(n)];
            switch (c) {
            case u'J': jx = s.toUpper(); break;
            case u'j': jx = s.toLower(); break;
            case u'O': jx = charform::properCase(s); break;
            case u'W': jx = charform::toFullWidth(s); break;
            case u'B': jx = charform::toHalfWidth(s); break;
            case u'K': jx = charform::toKatakana(s); break;
            default: jx = charform::toHiragana(s); break;
            }
            return;
        }
        case u'A':
            if (source(n)) jx = cp932::hexCodes(r.JMmry[size_t(n)]);
            return;
        case u'a':
            if (source(n)) jx = cp932::fromHexCodes(r.JMmry[size_t(n)]);
            return;
        case u'U':
            if (source(n)) {
                const QString& s = r.JMmry[size_t(n)];
                QString t;
                t.reserve(s.size() * 4);
                // Four upper-case digits per UTF-16 unit, zero-padded, so "A" becomes 0041. The
                // fixed width is what lets the "u" command split the text again without
                // separators.
                for (QChar q : s) t += QStringLiteral("%1").arg(q.unicode(), 4, 16, QChar('0')).toUpper();
                jx = t;
            }
            return;
        case u'u':
            if (source(n)) {
                const QString& s = r.JMmry[size_t(n)];
                QString t;
                // Reads groups of four. A short last group, or one with a character outside 0-9
                // and A-F, lower-case digits included, becomes "?": "004130" gives "A?".
                for (qsizetype i = 0; i < s.size(); i += 4) {
                    const QString g = s.mid(i, 4);
                    bool ok = g.size() == 4;
                    for (QChar q : g)
                        ok = ok && ((q >= u'0' && q <= u'9') || (q >= u'A' && q <= u'F'));
                    const unsigned v = ok ? g.toUInt(nullptr, 16) : 0x3F;
                    // A lone surrogate is no character.
                    t += QChar(char16_t(v >= 0xD800 && v <= 0xDFFF ? 0x3F : v));
                }
                jx = t;
            }
            return;
        case u'#':
            if (!arg(Arg::TextMemory, n)) return;
            jx = cut(textMemory(n));
            return;
        case u'&':
            if (!arg(Arg::TextMemory, n)) return;
            jx = cut(jx + textMemory(n));
            return;
        // With N5 holding 12, "j+1,N5,7 " joins J1, J12 and J7. Two to four arguments are taken,
        // and each must begin with "N" or a digit. The target is written after the last one, so it
        // may also be a source, and a bad argument leaves it unchanged.
        case u'+': {
            // a ends at ","; b and c at a blank, a line end or ","; only a
            // "," brings the next argument.
            QString joined;
            for (int idx = 1; idx <= 4; ++idx) {
                if (idx == 1) ChrTr(1, 0, u",", LineEnd::Er, EndMode::ED);
                else ChrTr(1, 0, u" ,", LineEnd::Sr, EndMode::ED);
                if (w.ErrStop) return;
                const QString& t = r.ArgText;
                double v = 0;
                if (t.startsWith(u'N')) {
                    const double k = std::nearbyint(leadingNumber(QStringView(t).mid(1)));
                    if (!(k >= 0 && k <= 2050)) {
                        err(QStringLiteral("j"), QStringLiteral("NEr"), kjRcTr);
                        return;
                    }
                    v = w.NMmry[size_t(k)];
                } else if (!t.isEmpty() && t[0] >= u'0' && t[0] <= u'9') {
                    v = leadingNumber(t);
                } else {
                    // The underscores count the argument at fault: a bad third one is reported as
                    // "j+___ ".
                    err(QStringLiteral("j+") + QString(idx, QChar('_')) + QChar(' '), kErMsg, kjRcTr);
                    return;
                }
                const double k = std::nearbyint(v);
                if (!(k >= 0 && k <= 22000)) {
                    err(QStringLiteral("j"), QStringLiteral("JEr"), kjRcTr);
                    return;
                }
                joined += r.JMmry[size_t(k)];
                // The first argument is always followed by a second. After the fourth the loop
                // ends, even when a "," stopped the scan.
                if (idx == 1 || r.ScanStop == u",") continue;
                break;
            }
            jx = cut(joined);
            return;
        }
        default:
            err(QStringLiteral("j_ "), kErMsg, kjRcTr);
            return;
        }
    } catch (const VbFault& f) {
        fault(f.number, kjRcTr);
    }
}

// ---------------------------------------------------------------- U

void Interp::UTr() {
    // The command is a cell number, a memory letter and a second cell number. With X at 5, "U3M6"
    // reads four numbers after label 5 into M3 to M6.
    try {
        // X itself must lie in 0..10000 (10000.4 and -0.3 are refused, as
        // in the engine); the label is X rounded.
        if (!(w.X() >= 0 && w.X() <= 10000)) {
            err(QStringLiteral("U"), QStringLiteral("LEr"), kURc);
            return;
        }
        const double label = std::nearbyint(w.X());
        // Reading starts one position past the label's entry, so that position has to lie inside
        // the text.
        const int32_t p = w.LblPt[size_t(label)];
        if (!(p > 1 && p < w.PgLen)) {
            err(QStringLiteral("U  Lbl"), kErMsg, kURc);
            return;
        }
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return;
        double f = w.NmbrVal;
        const char16_t mem = at(w.PgPt + 1);
        constexpr std::u16string_view letters = u"MNXmnx";
        if (mem == 0 || letters.find(mem) == std::u16string_view::npos) {
            err(QStringLiteral("U__"), kErMsg, kURc);
            return;
        }
        // Capital letters take the two numbers as cells of that memory. Small letters take them as
        // N cells that hold the cell numbers: with N1 = 10 and N2 = 12, "U1m2" fills M10 to M12.
        const bool direct = mem == u'M' || mem == u'N' || mem == u'X';
        // Rounds v in place, so after a true result f and l are whole numbers fit for indexing.
        auto inRange = [&](double& v, double hi, const char* kind) {
            v = std::nearbyint(v);
            if (v >= 0 && v <= hi) return true;
            err(QStringLiteral("U"), QString::fromLatin1(kind), kURc);
            return false;
        };
        // For small letters this is the limit of the N cells to look up. A direct X also passes
        // through it first, so X cell 3000 is reported as NEr and 1500 later as XEr.
        const double firstHi = mem == u'M' ? 20050 : 2050;
        const char* firstKind = mem == u'M' ? "MEr" : "NEr";
        if (!inRange(f, firstHi, firstKind)) return;
        ++w.PgPt;
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return;
        double l = w.NmbrVal;
        if (!inRange(l, firstHi, firstKind)) return;
        char16_t target = mem;
        if (!direct) {
            f = w.NMmry[size_t(f)];
            l = w.NMmry[size_t(l)];
            target = char16_t(mem - u'a' + u'A');
        }
        // The X memory holds 0..1050, also when the cells are given directly.
        if (target == u'X' && !(inRange(f, 1050, "XEr") && inRange(l, 1050, "XEr"))) return;
        // Needed for the small letters, whose cell numbers have just come from N memory and may be
        // fractions or out of range.
        if (target == u'M' && !(inRange(f, 20050, "MEr") && inRange(l, 20050, "MEr"))) return;
        if (target == u'N' && !(inRange(f, 2050, "NEr") && inRange(l, 2050, "NEr"))) return;

        // The number reader works at PgPt, so the command's own position is saved while PgPt
        // visits the data. A return after an error leaves PgPt in the data.
        const int32_t back = w.PgPt;
        w.PgPt = p + 1;
        // Both ends are included. When the first cell lies above the last, nothing is read and
        // nothing is reported. Cells filled before an error keep their new values.
        for (int32_t k = int32_t(f); k <= int32_t(l); ++k) {
            NTrInt();
            if (w.ErrStop) return;
            // Tested before storing, so running out of numbers does not write a stale value into
            // the cell.
            if (w.DataEnd) {
                err(QStringLiteral("U  テキストの最後を超えている"), kErMsg, kURc);
                return;
            }
            const double v = w.NmbrVal;
            if (target == u'M') {
                // M cells are 32-bit integers, so the value is rounded and checked before the
                // cast; N and X cells take the Double as read.
                if (!inIntRange(std::nearbyint(v))) throw VbFault{6};
                w.MMmry[size_t(k)] = int32_t(std::nearbyint(v));
            } else if (target == u'N') {
                w.NMmry[size_t(k)] = v;
            } else {
                w.XMmry[size_t(k)] = v;
            }
        }
        // Puts PgPt back on the last character of the command, where the run loop expects it.
        w.PgPt = back;
    } catch (const VbFault& f) {
        fault(f.number, kURc);
    }
}

} // namespace morva
