/*
 * Reads one comma-separated settings line into the database state in in.w.db, strictly left to
 * right, with a cursor shared by the steps. Fields 1 to 8 must end in a comma; the ninth ends at a
 * blank or the end of the line. Each value is stored once it passes its checks, so a false return,
 * which follows a report, leaves the earlier fields already applied. For example,
 * "1,0,C,CSV,1,120,&,|,!" allows changes, sets width 120 and takes & | ! as the search symbols.
 */
#include "db/dbset.h"
#include "base/workbench.h"

namespace morva::db {
bool DBSetTr(Core& in, const QString& line, const QString& proc) {
    DbState& d = in.w.db;
    qsizetype p = 0;
    auto bad = [&](int n) {
        in.err(QStringLiteral("DBSet の設定が正しくない ") + QString::number(n), kErMsg, proc);
        return false;
    };
    // The next field: blanks before it skipped, up to the comma (which must
    // be there for fields 1..8).
    auto field = [&](int n, QString& out) {
        while (p < line.size() && line[p] == QChar(' ')) ++p;
        const qsizetype c = line.indexOf(QChar(','), p);
        if (c < 0) {
            in.err(QStringLiteral("DBSet コンマ(,) がない ") + QString::number(n), kErMsg, proc);
            return false;
        }
        // Trailing blanks stay in, so fields 1 to 6 are trimmed by the caller; an empty field
        // still succeeds here.
        out = line.mid(p, c - p);
        p = c + 1;
        return true;
    };
    QString f;
    // 1..5: one of the allowed values.
    struct Choice { const char* values[3]; };
    static const Choice choices[5] = {
        {{"0", "1", nullptr}}, {{"0", "1", nullptr}}, {{"C", "S", nullptr}},
        {{"0", "L", "CSV"}},   {{"0", "1", nullptr}}};
    for (int n = 1; n <= 5; ++n) {
        if (!field(n, f)) return false;
        f = f.trimmed();
        bool ok = false;
        // Rows with two choices end in nullptr, which must be skipped before the comparison.
        for (const char* v : choices[n - 1].values)
            if (v && f == QLatin1String(v)) ok = true;
        if (!ok) return bad(n);
        switch (n) {
        case 1: d.allowChange = f == QStringLiteral("1"); break;
        case 2: d.provider = int16_t(f.toInt()); break;
        case 3: d.UseCrsr = f; break;
        case 4: d.copyMode = f; break;
        case 5: d.confirmCopy = f == QStringLiteral("1"); break;
        }
    }
    if (!field(6, f)) return false;
    bool num = false;
    const int width = f.trimmed().toInt(&num);
    if (!num || width < 1 || width > 10000) return bad(6);
    d.colWidth = width;

    if (!field(7, f)) return false;
    if (f.isEmpty()) return bad(7);
    // Leading blanks are already gone, so "& ," yields "&"; further characters are dropped.
    const QString andSym = f.left(1);
    d.SrchDvAnd = d.SrchDvAndI = andSym;

    if (!field(8, f)) return false;
    if (f.isEmpty()) return bad(8);
    const QString orSym = f.left(1);
    if (orSym == andSym) {
        in.err(QStringLiteral("AND記号 と OR記号 が同じ"), kErMsg, proc);
        return false;
    }
    d.SrchDvOr = d.SrchDvOrI = orSym;

    while (p < line.size() && line[p] == QChar(' ')) ++p;
    qsizetype e = p;
    while (e < line.size() && line[e] != QChar(' ')) ++e;
    f = line.mid(p, e - p);
    if (f.isEmpty()) return bad(9);
    const QString notSym = f.left(1);
    // Only this symbol can be a comma, since in fields 7 and 8 a comma ends the field and leaves
    // it empty.
    if (notSym == QStringLiteral(",")) {
        in.err(QStringLiteral("区切り文字にコンマ(,)は使用できない"), kErMsg, proc);
        return false;
    }
    if (notSym == andSym) {
        in.err(QStringLiteral("AND記号 と NOT記号 が同じ"), kErMsg, proc);
        return false;
    }
    if (notSym == orSym) {
        in.err(QStringLiteral("OR記号 と NOT記号 が同じ"), kErMsg, proc);
        return false;
    }
    d.SrchDvNot = d.SrchDvNotI = notSym;
    return true;
}

} // namespace morva::db
