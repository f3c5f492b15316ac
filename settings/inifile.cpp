/*
 * Turns the text of the settings file into a Settings value and back; it works on strings and
 * opens no file. For reading, iniLines splits the text into key and value pairs and readIni takes
 * them in order over a copy of the defaults, using one key table to find, convert and limit each
 * value. For writing, settingsBlocks renders the sections from the same table, and recordText sets
 * them between the old text's lead and its "[Comment]" part, which is not read as settings. Drive
 * macros ("%0" .. "%9") are applied as the lines go by, so they must stand before the values
 * naming them. The recent files have their own strict reader, readRecentList.
 */
#include "settings/inifile.h"
#include "base/numtext.h"
#include "base/filename.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

namespace morva {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The section decides just where a key is written. Reading looks keys up by name alone, so a key
// standing under another header is still accepted.
enum class Sec { Main, Window, Printer };
// Selects the conversion in readIni and keyValue. Folder, Program and Text are all strings, but
// differ in how drive macros are expanded on reading: at the start, through the whole value, or
// not at all.
enum class Type { Folder, Program, Text, Int, Real, Color };

// One key of the tables: where its value lives and the limit applied when
// it is read (numbers after rounding, for integers).
struct Key {
    const char* name = "";
    Sec sec = Sec::Main;
    Type type = Type::Text;
    // Of the four member pointers, the one matching `type` must be set: `s` for the three string
    // types, `i`, `d` or `c` for the others. readIni and keyValue go through it by `type` without
    // testing for null.
    QString Settings::*s = nullptr;
    int32_t Settings::*i = nullptr;
    double Settings::*d = nullptr;
    uint32_t Settings::*c = nullptr;
    // Left empty when the number is taken as read. It runs on reading; keyValue writes the stored
    // number without it.
    std::function<double(double)> limit;
    // Applied for Type::Text alone; a fix given to a Folder or Program key would not run.
    std::function<void(QString&, const QString&)> text;   // (value, default)
};

double clampTo(double v, double lo, double hi) { return std::clamp(v, lo, hi); }
auto range(double lo, double hi) { return [=](double v) { return clampTo(v, lo, hi); }; }
// The sign is dropped before clamping: with absRange(10, 65530), -500 becomes 500 and -3 becomes
// 10, whereas range() would raise both to its lower bound.
auto absRange(double lo, double hi) { return [=](double v) { return clampTo(std::fabs(v), lo, hi); }; }
// The list is copied into a vector that the lambda captures by value, because the array behind an
// initializer_list is gone by the time the limit runs. With oneOf({2}, 1), 2 stays and 0, 1 or 3
// become 1. The test truncates to int, so it suits the Int keys, whose values are rounded before
// it.
auto oneOf(std::initializer_list<int> ok, int other) {
    std::vector<int> allowed(ok);
    return [=](double v) {
        return std::find(allowed.begin(), allowed.end(), int(v)) != allowed.end() ? v : double(other);
    };
}
// `zero` is the replacement for 0, not a bound: with absOrZero(200), 0 becomes 200 and -150
// becomes 150.
auto absOrZero(double zero) { return [=](double v) { v = std::fabs(v); return v == 0 ? zero : v; }; }
// Values beyond 1111 in either direction fall back to 0 instead of being clamped to the bound; the
// sign of an accepted value is kept.
auto fontCode = [](double v) { return std::fabs(v) > 1111 ? 0.0 : v; };
auto keepDefaultWhenEmpty = [](QString& v, const QString& def) { if (v.isEmpty()) v = def; };

// The builders below set `type` and the matching member pointer together, which is what keeps a
// table row consistent.
Key str(const char* n, Sec s, QString Settings::*m, Type t = Type::Text,
        std::function<void(QString&, const QString&)> fix = {}) {
    Key k;
    k.name = n;
    k.sec = s;
    k.type = t;
    k.s = m;
    k.text = std::move(fix);
    return k;
}
Key integer(const char* n, Sec s, int32_t Settings::*m, std::function<double(double)> lim = {}) {
    Key k;
    k.name = n;
    k.sec = s;
    k.type = Type::Int;
    k.i = m;
    k.limit = std::move(lim);
    return k;
}
Key real(const char* n, Sec s, double Settings::*m, std::function<double(double)> lim = {}) {
    Key k;
    k.name = n;
    k.sec = s;
    k.type = Type::Real;
    k.d = m;
    k.limit = std::move(lim);
    return k;
}
Key color(const char* n, Sec s, uint32_t Settings::*m) {
    Key k;
    k.name = n;
    k.sec = s;
    k.type = Type::Color;
    k.c = m;
    return k;
}

// The single list of plain keys. A row added here is read by readIni, listed by mainKeys,
// windowKeys or printerKeys and written by settingsBlocks, without further changes. The order of
// rows within a section is the order of lines in the written file. The table is built on the first
// call and lives to the end of the program, so pointers to its rows and names stay valid.
const std::vector<Key>& keys() {
    using S = Settings;
    const Sec M = Sec::Main, W = Sec::Window, P = Sec::Printer;
    static const std::vector<Key> table = {
        str("TxFDr", M, &S::TxFDr, Type::Folder),
        str("PrgDr", M, &S::PrgDr, Type::Folder),
        str("DtFDr", M, &S::DtFDr, Type::Folder),
        str("DtBDr", M, &S::DtBDr, Type::Folder),
        str("TmpDr", M, &S::TmpDr, Type::Folder),
        str("HlpBP", M, &S::HlpBP, Type::Program),
        str("MdPyP", M, &S::MdPyP, Type::Program),
        str("EdtrP", M, &S::EdtrP, Type::Program),
        str("INIEP", M, &S::INIEP, Type::Program),
        str("DBSet", M, &S::DBSet),
        str("MDtRc", M, &S::MDtRc),
        str("CmSet", M, &S::CmSet),
        str("CmCnt", M, &S::CmCnt),
        str("CmTxE", M, &S::CmTxE, Type::Text, keepDefaultWhenEmpty),
        str("CmHOf", M, &S::CmHOf),
        str("CmcBT", M, &S::CmcBT),
        str("ATMCM", M, &S::ATMCM, Type::Text, keepDefaultWhenEmpty),
        str("ATMDM", M, &S::ATMDM, Type::Text, keepDefaultWhenEmpty),
        str("CmDv1", M, &S::CmDv1, Type::Text, keepDefaultWhenEmpty),
        str("CmDv2", M, &S::CmDv2, Type::Text, keepDefaultWhenEmpty),
        str("CmDv3", M, &S::CmDv3, Type::Text, keepDefaultWhenEmpty),
        str("CmDv4", M, &S::CmDv4, Type::Text, keepDefaultWhenEmpty),
        str("CmDv5", M, &S::CmDv5, Type::Text, keepDefaultWhenEmpty),
        str("CmDv6", M, &S::CmDv6, Type::Text, keepDefaultWhenEmpty),
        str("CmDv7", M, &S::CmDv7, Type::Text, keepDefaultWhenEmpty),
        str("CmDv8", M, &S::CmDv8, Type::Text, keepDefaultWhenEmpty),
        str("CmDv9", M, &S::CmDv9, Type::Text, keepDefaultWhenEmpty),
        str("CmDv10", M, &S::CmDv10, Type::Text, keepDefaultWhenEmpty),
        str("CmDv11", M, &S::CmDv11, Type::Text, keepDefaultWhenEmpty),
        str("CmDv12", M, &S::CmDv12, Type::Text, keepDefaultWhenEmpty),
        str("CmDv13", M, &S::CmDv13, Type::Text, keepDefaultWhenEmpty),
        str("CmDv14", M, &S::CmDv14, Type::Text, keepDefaultWhenEmpty),
        str("CmDv15", M, &S::CmDv15, Type::Text, keepDefaultWhenEmpty),
        str("CmDv16", M, &S::CmDv16, Type::Text, keepDefaultWhenEmpty),
        integer("TxtEx", M, &S::TxtEx, range(1000, 30000)),
        integer("INIEd", M, &S::INIEd),
        integer("TbStp", M, &S::TbStp),
        integer("OtCnt", M, &S::OtCnt, range(1, 100000)),
        integer("PgStP", M, &S::PgStP),
        integer("HltCr", M, &S::HltCr),
        integer("EndCr", M, &S::EndCr),
        str("CrsMv", M, &S::CrsMv),
        integer("KepRc", M, &S::KepRc),
        str("SndKy", M, &S::SndKy),
        integer("TmDfT", M, &S::TmDfT, absRange(10, 65530)),
        integer("TdDfT", M, &S::TdDfT, absRange(10, 65530)),
        integer("TwDfT", M, &S::TwDfT, absRange(10, 65530)),
        integer("PctrR", M, &S::PctrR),
        real("ScrGX", M, &S::ScrGX, absRange(0.1, 10)),
        real("ScrGY", M, &S::ScrGY, absRange(0.1, 10)),
        integer("XYPtM", M, &S::XYPtM, range(1, 15)),
        integer("XYPtC", M, &S::XYPtC, range(1, 15)),

        integer("WndSt", W, &S::WndSt),
        real("WndXY", W, &S::WndXY, range(0.25, 5)),
        real("ScrMd", W, &S::ScrMd,
             [](double v) {
                 // The whole part and the fraction are limited separately: at most 5 for the
                 // first, 0.2 to 0.99 for the second. So 3.1 becomes 3.2, 2 becomes 2.2, and -7.5
                 // becomes 5.5.
                 v = std::fabs(v);
                 const double whole = std::min(std::floor(v), 5.0);
                 return whole + clampTo(v - std::floor(v), 0.2, 0.99);
             }),
        real("SmlSz", W, &S::SmlSz, absRange(0.2, 0.99)),
        real("TPSzS", W, &S::TPSzS, absRange(0.05, 0.95)),
        real("TPSz0", W, &S::TPSz0, absRange(0.05, 0.95)),
        real("TPSzL", W, &S::TPSzL, absRange(0.05, 0.95)),
        real("TPSzP", W, &S::TPSzP, absRange(0.05, 0.95)),
        real("TPSzT", W, &S::TPSzT, absRange(0.05, 0.95)),
        real("TPVSA", W, &S::TPVSA, range(-15, 15)),
        real("TPMSA", W, &S::TPMSA, range(-15, 15)),
        str("TFnNm", W, &S::TFnNm),
        real("TFnSz", W, &S::TFnSz),
        integer("TFnOt", W, &S::TFnOt, fontCode),
        color("TFClr", W, &S::TFClr),
        color("TBClr", W, &S::TBClr),
        str("PFnNm", W, &S::PFnNm),
        real("PFnSz", W, &S::PFnSz),
        integer("PFnOt", W, &S::PFnOt, fontCode),
        color("PFClr", W, &S::PFClr),
        color("PBClr", W, &S::PBClr),
        color("PLClr", W, &S::PLClr),
        integer("PXYSz", W, &S::PXYSz, absRange(1, 1000)),
        integer("PGrSz", W, &S::PGrSz, absRange(1, 1000)),

        real("PrUSp", P, &S::PrUSp),
        real("PrDSp", P, &S::PrDSp),
        real("PrRSp", P, &S::PrRSp),
        real("PrLSp", P, &S::PrLSp),
        real("PrUDf", P, &S::PrUDf, range(-25, 25)),
        real("PrLDf", P, &S::PrLDf, range(-25, 25)),
        real("PrSDf", P, &S::PrSDf, [](double v) { return std::fabs(v); }),
        real("PrEDf", P, &S::PrEDf, [](double v) { return std::max(v, -10.0); }),
        integer("PrnDv", P, &S::PrnDv, oneOf({2}, 1)),
        integer("PrLNo", P, &S::PrLNo),
        str("PrEPg", P, &S::PrEPg, Type::Text,
            [](QString& v, const QString&) { if (v.isEmpty() || v == u"0") v = QStringLiteral("E"); }),
        integer("PrPDf", P, &S::PrPDf, oneOf({2}, 1)),
        integer("PrBth", P, &S::PrBth, oneOf({0, 1, 2}, 0)),
        integer("PrDrc", P, &S::PrDrc, oneOf({1, 2}, 1)),
        integer("PrClM", P, &S::PrClM, oneOf({1, 2}, 2)),
        integer("PrPcP", P, &S::PrPcP, oneOf({0, 1, 2}, 1)),
        integer("PrPUL", P, &S::PrPUL),
        integer("PrPUC", P, &S::PrPUC),
        integer("PrPUR", P, &S::PrPUR),
        integer("PrPDL", P, &S::PrPDL),
        integer("PrPDC", P, &S::PrPDC),
        integer("PrPDR", P, &S::PrPDR),
        real("PrSUH", P, &S::PrSUH, absOrZero(200)),
        real("PrSUW", P, &S::PrSUW, absOrZero(100)),
        real("PrSCH", P, &S::PrSCH, absOrZero(200)),
        real("PrSCW", P, &S::PrSCW, absOrZero(100)),
    };
    return table;
}

// Exact, case-sensitive match by linear search; null means the name is not in the table, which
// readIni reports as an unknown key.
const Key* findKey(const QString& name) {
    for (const Key& k : keys())
        if (name == QLatin1String(k.name)) return &k;
    return nullptr;
}

// ASCII digits only, unlike QChar::isDigit, which accepts other scripts too. Callers subtract '0'
// from the character to get an index of 0 to 9.
bool isDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// "%d" at the start of a folder or program value: macro d, then the value
// from its third character.
QString expandLead(const QString& v, const Settings& s) {
    // With drive[2] holding "D:\work", "%2\src" gives "D:\work\src". The inserted text is not
    // expanded again, and a "%d" further inside the value stays as it is.
    if (v.size() >= 2 && v[0] == QChar('%') && isDigit(v[1]))
        return s.drive[size_t(v[1].unicode() - '0')] + v.mid(2);
    return v;
}

// Every "%d" of a command line; a macro value with a blank stays one word.
QString expandAll(const QString& v, const Settings& s) { return expandDriveMacros(v, s.drive, false); }

// A cursor-memory key "CrsJ0" .. "CrsR9": the table and the slot.
std::array<int32_t, 10>* cursorSlot(Settings& s, const QString& key, int& slot) {
    // "CrsG3" gives the table CrsG and slot 3. "CrsMv" has the same length and prefix but no digit
    // at the end, so it is refused here and reaches the key table as an ordinary setting.
    if (key.size() != 5 || !key.startsWith(QStringLiteral("Crs")) || !isDigit(key[4])) return nullptr;
    slot = key[4].unicode() - '0';
    switch (key[3].unicode()) {
    case 'J': return &s.CrsJ;
    case 'G': return &s.CrsG;
    case 'R': return &s.CrsR;
    default: return nullptr;
    }
}

QString line(const char* key, const QString& value) {
    return QLatin1String(key) + QChar('=') + value;
}

QString joinLines(const QStringList& l) { return l.join(kCrLf); }

} // namespace

// Returns the index where the matching line starts, its indent included, or -1. In "a\r\n[Main]"
// the header "[Main]" is found at 3. Blanks around the name are ignored, case is not. `from`
// should be the start of a line, since the text from there to the next break is compared as a
// whole line. CR LF, CR and LF all end a line.
qsizetype headerLine(const QString& text, QStringView name, qsizetype from) {
    qsizetype p = from;
    while (p < text.size()) {
        qsizetype e = p;
        while (e < text.size() && text[e] != QChar('\r') && text[e] != QChar('\n')) ++e;
        if (QStringView(text).mid(p, e - p).trimmed() == name) return p;
        p = e;
        if (p < text.size() && text[p] == QChar('\r')) ++p;
        if (p < text.size() && text[p] == QChar('\n')) ++p;
    }
    return -1;
}

std::vector<IniLine> iniLines(const QString& text) {
    std::vector<IniLine> out;
    // Everything from "[Comment]" on is free text; a line there that looks like "key=value" must
    // not become a setting.
    const qsizetype end = [&] {
        const qsizetype c = headerLine(text, u"[Comment]");
        return c < 0 ? text.size() : c;
    }();
    qsizetype p = 0;
    while (p < end) {
        qsizetype e = p;
        while (e < end && text[e] != QChar('\r') && text[e] != QChar('\n')) ++e;
        QStringView l = QStringView(text).mid(p, e - p);
        p = e;
        if (p < end && text[p] == QChar('\r')) ++p;
        if (p < end && text[p] == QChar('\n')) ++p;

        while (!l.isEmpty() && (l[0] == QChar(' ') || l[0] == QChar('\t'))) l = l.mid(1);
        if (l.isEmpty() || l[0] == QChar(';')) continue;
        const qsizetype eq = l.indexOf(QChar('='));
        // Section headers drop out here because they hold no '='; a line starting with '=' has no
        // key and goes too.
        if (eq <= 0) continue;
        QStringView key = l.left(eq);
        while (!key.isEmpty() && key.back() == QChar(' ')) key.chop(1);
        QStringView value = l.mid(eq + 1);
        while (!value.isEmpty() && value[0] == QChar(' ')) value = value.mid(1);
        // " TbStp = 4" yields "TbStp" and "4"; blanks after the value are kept. A line such as
        // "TFnNm=" is skipped, so in readIni that setting stays at its default rather than
        // becoming empty.
        if (key.isEmpty() || value.isEmpty()) continue;
        out.push_back({key.toString(), value.toString()});
    }
    return out;
}

// Accepts forms such as "&H00FF00": '&', 'H', blanks and line breaks are passed over and the rest
// must be hexadecimal. On failure `out` is left untouched and `message`, when given, quotes the
// value.
bool parseColor(const QString& value, uint32_t& out, QString* message) {
    QString digits;
    for (QChar c : value) {
        if (c == QChar('&') || c == QChar('H') || c == QChar('h') || c == QChar(' ') ||
            c == QChar('\n') || c == QChar('\r'))
            continue;
        const bool hex = isDigit(c) || (c >= QChar('A') && c <= QChar('F')) ||
                         (c >= QChar('a') && c <= QChar('f'));
        if (!hex) {
            if (message)
                *message = QStringLiteral("カラーの設定文字が &, H, 0～9, A～F 以外　[") + value +
                           QStringLiteral("] ");
            return false;
        }
        digits += c;
    }
    while (digits.size() > 1 && digits[0] == QChar('0')) digits.remove(0, 1);
    // Leading zeros are already gone, so "&H00FF00" arrives as "FF00", that is 65280. A value
    // without digits counts as 0.
    const uint32_t v = digits.isEmpty() ? 0 : digits.toUInt(nullptr, 16);
    // The length has to be tested as well as the value: toUInt returns 0 when the number does not
    // fit, so nine digits or more would otherwise pass as black.
    if (digits.size() > 6 || v > 0xFFFFFF) {
        if (message) *message = QStringLiteral("16M色(0～FFFF)　[") + value + QStringLiteral("] ");
        return false;
    }
    out = v;
    return true;
}

// Lines are applied in text order over the defaults, so a missing key keeps its default and the
// last of several equal keys wins. Unknown keys do not stop the reading; a bad colour does.
IniRead readIni(const QString& text, const Settings& defaults) {
    IniRead r;
    r.values = defaults;
    Settings& s = r.values;
    r.empty = text.isEmpty();
    for (const IniLine& l : iniLines(text)) {
        const QString& key = l.key;
        QString v = l.value;
        if (key.size() == 2 && key[0] == QChar('%') && isDigit(key[1])) {
            // Stored at once and unexpanded. Values on later lines see this macro, while values
            // already read were expanded with the one in force before.
            s.drive[size_t(key[1].unicode() - '0')] = v;
            continue;
        }
        // The recent files are left to readRecentList, which has its own checks. Without this line
        // they would be reported as unknown keys.
        if (key.startsWith(QStringLiteral("File"))) continue;
        if (key.startsWith(QStringLiteral("ExctF"))) {
            // The number after "ExctF" is clamped, so "ExctF2000" lands in slot 1000. AMmry
            // therefore needs room for the index 1000.
            const int n = std::clamp(roundEven(valOf(key.mid(5))), 0, 1000);
            r.AMmry[size_t(n)] = expandAll(v, s);
            continue;
        }
        int slot = 0;
        if (auto* table = cursorSlot(s, key, slot)) {
            (*table)[size_t(slot)] = roundEven(valOf(v));
            continue;
        }
        const Key* k = findKey(key);
        if (!k) {
            // Each unknown key overwrites the one before, so the caller sees the last.
            r.unknownKey = key;
            continue;
        }
        switch (k->type) {
        case Type::Folder:
            s.*(k->s) = expandLead(v, s);
            break;
        case Type::Program:
            s.*(k->s) = expandDriveMacros(v, s.drive, true);
            break;
        case Type::Text:
            if (k->text) k->text(v, defaults.*(k->s));
            s.*(k->s) = v;
            break;
        case Type::Int: {
            // Rounding comes before the limit because oneOf compares whole numbers; the roundEven
            // after it brings the limited double back to an integer.
            double x = double(roundEven(valOf(v)));
            if (k->limit) x = k->limit(x);
            s.*(k->i) = roundEven(x);
            break;
        }
        case Type::Real: {
            double x = valOf(v);
            if (k->limit) x = k->limit(x);
            s.*(k->d) = x;
            break;
        }
        case Type::Color: {
            uint32_t c = 0;
            // Reading ends here with colorError set. The settings from the lines before stay in
            // the result, and those from the lines after keep their defaults.
            if (!parseColor(v, c, &r.colorError)) return r;
            s.*(k->c) = c;
            break;
        }
        }
    }
    return r;
}

// The three lists are filtered from the key table once, in table order. Their pointers refer to
// the names held by the table, so nobody has to free them.
const std::vector<const char*>& mainKeys() {
    static const std::vector<const char*> v = [] {
        std::vector<const char*> o;
        for (const Key& k : keys()) if (k.sec == Sec::Main) o.push_back(k.name);
        return o;
    }();
    return v;
}
const std::vector<const char*>& windowKeys() {
    static const std::vector<const char*> v = [] {
        std::vector<const char*> o;
        for (const Key& k : keys()) if (k.sec == Sec::Window) o.push_back(k.name);
        return o;
    }();
    return v;
}
const std::vector<const char*>& printerKeys() {
    static const std::vector<const char*> v = [] {
        std::vector<const char*> o;
        for (const Key& k : keys()) if (k.sec == Sec::Printer) o.push_back(k.name);
        return o;
    }();
    return v;
}

// The counterpart of the conversions in readIni: the text is what stands after '=' in the file.
// Colours come out as bare upper-case hexadecimal, 65280 as "FF00", which parseColor reads back.
// An unknown name gives an empty string.
QString keyValue(const Settings& s, const char* name, bool maskKey) {
    const Key* k = findKey(QLatin1String(name));
    if (!k) return QString();
    // The mask keeps the length of the value. Text made with `maskKey` is for display: read back
    // through readIni, the asterisks would become the setting.
    if (maskKey && k->s == &Settings::CmcBT) return QString(s.CmcBT.size(), QChar('*'));
    switch (k->type) {
    case Type::Folder: case Type::Program: case Type::Text: return s.*(k->s);
    case Type::Int: return QString::number(s.*(k->i));
    case Type::Real: return numText(s.*(k->d));
    case Type::Color: return QString::number(s.*(k->c), 16).toUpper();
    }
    return QString();
}

QString SettingsBlocks::joined() const {
    // One empty line between blocks and no break after the last; recordText adds that one.
    return QStringList{main, window, printer, cursor, exctf, files}.join(kCrLf + kCrLf);
}

// Values are written as they stand in Settings, with the macros already expanded, which is why
// recordText has to carry the "%d" lines over itself.
SettingsBlocks settingsBlocks(const Settings& s, const std::vector<QString>& AMmry,
                              const std::vector<QString>& recent, bool maskKey) {
    SettingsBlocks b;
    auto block = [&](const char* header, const std::vector<const char*>& names) {
        QStringList l{QLatin1String(header)};
        for (const char* n : names) l << line(n, keyValue(s, n, maskKey));
        return joinLines(l);
    };
    b.main = block("[Main]", mainKeys());
    b.window = block("[Window]", windowKeys());
    b.printer = block("[Printer]", printerKeys());
    QStringList c;
    // Ten lines for each table, "CrsJ0=" to "CrsJ9=" and so on, the names cursorSlot takes apart
    // again on reading.
    for (auto [header, letter, table] : {std::tuple{"[CrPtJ]", 'J', &s.CrsJ},
                                         std::tuple{"[CrPtG]", 'G', &s.CrsG},
                                         std::tuple{"[CrPtR]", 'R', &s.CrsR}}) {
        c << QLatin1String(header);
        for (int d = 0; d < 10; ++d)
            c << QStringLiteral("Crs") + QChar(letter) + QString::number(d) + QChar('=') +
                     QString::number((*table)[size_t(d)]);
    }
    b.cursor = joinLines(c);
    QStringList e{QStringLiteral("[ExctF]")};
    // Empty entries are left out. The index is part of the key, so the others return to their own
    // slots in spite of the gaps.
    for (size_t n = 0; n < AMmry.size(); ++n)
        if (!AMmry[n].isEmpty()) e << QStringLiteral("ExctF") + QString::number(n) + QChar('=') + AMmry[n];
    b.exctf = joinLines(e);
    QStringList f{QStringLiteral("[File]")};
    // The entries are written unchanged. For readRecentList to accept them, each must itself begin
    // with its own index digit, as in "File2=2...".
    for (size_t k = 0; k < recent.size(); ++k)
        f << QStringLiteral("File") + QString::number(k) + QChar('=') + recent[k];
    b.files = joinLines(f);
    return b;
}

// Builds the new file text from the old one: the part before "[Main]", rescued macro lines, the
// new blocks, then the old comment part. Other lines from "[Main]" up to "[Comment]" are replaced,
// including unknown keys and lines starting with ';'.
QString recordText(const QString& oldText, const SettingsBlocks& blocks) {
    QString header;
    const qsizetype c = headerLine(oldText, u"[Comment]");
    // A "[Main]" in the comment part is no section of the settings.
    const qsizetype m = headerLine(c < 0 ? oldText : oldText.left(c), u"[Main]");
    // A "[Main]" at index 0 has nothing before it, and -1 means there is none; in both cases the
    // header starts empty.
    if (m > 0) {
        header = oldText.left(m);
        // One line break of whatever kind is taken off and CR LF put back, so an empty line before
        // "[Main]" survives and none is added with each recording.
        if (header.endsWith(kCrLf)) header.chop(2);
        else if (header.endsWith(QChar('\n')) || header.endsWith(QChar('\r'))) header.chop(1);
        header += kCrLf;
    }
    // The blocks hold no drive macros: one standing elsewhere than before
    // "[Main]" (a file without it, or a macro among the settings) would be
    // lost with the part it stood in, and with it every value naming it.
    const QString rest = oldText.mid(std::max<qsizetype>(m, 0), (c < 0 ? oldText.size() : c) - std::max<qsizetype>(m, 0));
    // Rescued lines go to the end of the header, ahead of the blocks, so readIni meets the macros
    // before the values. On the next recording they already stand before "[Main]" and are not
    // picked up twice.
    for (const QString& l : rest.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = l.trimmed();
        const qsizetype eq = t.indexOf(QChar('='));
        // eq >= 2 guarantees that t[1] exists. "%1 = D:" qualifies, as nothing but blanks lies
        // between the digit and '='; "%12=x" and "%1=" do not.
        if (eq >= 2 && t[0] == QChar('%') && isDigit(t[1]) && t.mid(2, eq - 2).trimmed().isEmpty() &&
            !t.mid(eq + 1).trimmed().isEmpty())
            header += l + kCrLf;
    }
    QString comment;
    if (c >= 0) {
        comment = oldText.mid(c);
        // One line break after it, however often the file was recorded.
        while (comment.endsWith(QChar('\n')) || comment.endsWith(QChar('\r'))) comment.chop(1);
        comment += kCrLf;
    }
    QString out = header + blocks.joined() + kCrLf;
    // The empty line before the comment part is made anew each time; the old one lay outside
    // `comment`, which starts at its header.
    if (!comment.isEmpty()) out += kCrLf + comment;
    return out;
}

// All or nothing: `out` is emptied first and again on a format or order error, so on false it
// holds no entries. `message`, when given, says which check failed.
bool readRecentList(const QString& text, std::vector<QString>& out, QString* message) {
    out.clear();
    qsizetype end = headerLine(text, u"[Comment]");
    if (end < 0) end = text.size();
    // Searching just the part before "[Comment]" keeps a "[File]" inside the comment text from
    // being taken for the section.
    const qsizetype f = headerLine(text.left(end), u"[File]");
    if (f < 0) {
        if (message) *message = QStringLiteral("[File] セクション がない");
        return false;
    }
    const QString section = text.mid(f, end - f);
    const std::vector<IniLine> lines = iniLines(section);
    // Tells a section without data apart from one whose entries are in the wrong order, which the
    // loop below reports.
    const bool hasFirst = std::any_of(lines.begin(), lines.end(),
                                      [](const IniLine& l) { return l.key == u"File0"; });
    if (!hasFirst) {
        if (message) *message = QStringLiteral("[File] セクション にデータがない");
        return false;
    }
    for (const IniLine& l : lines) {
        // Only single-digit keys count, so at most File0 to File9 are taken; "File10" is passed
        // over without an error.
        if (l.key.size() != 5 || !l.key.startsWith(QStringLiteral("File")) || !isDigit(l.key[4]))
            continue;
        const int n = l.key[4].unicode() - '0';
        // The value has to repeat the digit of its key: "File3=3..." passes, "File3=4..." fails
        // the whole list.
        if (l.value.isEmpty() || l.value[0] != l.key[4]) {
            out.clear();
            if (message) *message = QStringLiteral("[File] セクション の書式が正しくない");
            return false;
        }
        // Entries must run 0, 1, 2 and so on without gap or repeat. After File0, a File2 fails
        // because 2 is not the current size 1, and so does a second File0.
        if (n != int(out.size())) {
            out.clear();
            if (message) *message = QStringLiteral("[File] セクション の順序が正しくない");
            return false;
        }
        out.push_back(l.value);
    }
    return true;
}

} // namespace morva
