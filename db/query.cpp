/*
 * Turns a search text into a SELECT whose values are bound, never written into the SQL. charSearch
 * looks for terms in one field or in all that are not binary; fieldSearch parses numbered fields
 * with conditions in square brackets. Both build the text and its binds side by side, so the order
 * of the ? marks and of the binds must stay the same. Names are quoted by quoteName for the
 * target's dialect, and LIKE goes through likeExpr, whose lowered column needs a pattern folded by
 * foldAscii. Bad input comes back as an error text in Compiled; nothing is run here.
 */
#include "db/query.h"

#include <QSqlDriver>

namespace morva::db {
namespace {

// Limits three things: the terms in charSearch, the bracket groups in fieldSearch and the
// conditions within one group. The messages spell out 15 themselves, so they have to change along
// with it.
constexpr int kMaxTerms = 15;

// The condition "field LIKE pattern" under the one case rule.
QString likeExpr(const Target& t, const QString& name) {
    // Only the column is lowered here; the caller has to bind the pattern through foldAscii. On
    // PostgreSQL a pattern with a capital A..Z could otherwise match nothing. The casts below let
    // number columns be compared as text.
    const QString f = quoteName(t, name);
    switch (t.dialect) {
    case Dialect::SQLite:
        // SQLite's lower() folds A..Z only.
        return QStringLiteral("LOWER(CAST(") + f + QStringLiteral(" AS TEXT)) LIKE ?");
    case Dialect::PostgreSQL:
        // Under the "C" collation lower() folds A..Z only; no escape
        // character, as on SQLite.
        return QStringLiteral("LOWER(CAST(") + f +
               QStringLiteral(" AS TEXT) COLLATE \"C\") LIKE ? ESCAPE ''");
    case Dialect::Other:
        break;
    }
    return QStringLiteral("LOWER(") + f + QStringLiteral(") LIKE ?");
}

const DbField* findField(const Target& t, const QString& name) {
    // Names must agree exactly, case included. The pointer leads into t.fields, so it is good no
    // longer than t.
    for (const DbField& f : t.fields)
        if (f.name == name) return &f;
    return nullptr;
}

struct Term {
    QString text;
    bool negated = false;
    QString joiner;   // " AND " or " OR " before this term
};

// A quoted value ('...' with '' for a quote) from position p, which is on
// the opening quote; p ends after the closing one. False when it is missing.
bool readQuoted(const QString& q, qsizetype& p, QString& out) {
    // 'it''s' gives it's. When the closing quote is missing, p has run to the end of q and out
    // holds the text so far.
    out.clear();
    ++p;
    while (p < q.size()) {
        if (q[p] == QChar('\'')) {
            if (p + 1 < q.size() && q[p + 1] == QChar('\'')) {
                out += QChar('\'');
                p += 2;
                continue;
            }
            ++p;
            return true;
        }
        out += q[p++];
    }
    return false;
}

// A plain operand: quotes taken off a quoted value.
bool unquote(const QString& raw, QString& out) {
    const QString s = raw.trimmed();
    if (s.startsWith(QChar('\''))) {
        qsizetype p = 0;
        if (!readQuoted(s, p, out)) return false;
        // Blanks alone may follow the closing quote: 'a' b is refused and not cut down to a.
        return s.mid(p).trimmed().isEmpty();
    }
    out = s;
    return true;
}

} // namespace

// Does to the pattern what lower() does to the column on SQLite and under the "C" collation: A
// (65) becomes a (97), while É and full-width letters stay as they are. Folding more here would
// make such letters miss their own records.
QString foldAscii(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= QChar('A') && c <= QChar('Z')) c = QChar(c.unicode() + 32);
    return r;
}

// Inner quotes are doubled, so a"b becomes "a""b" and cannot end the name early. Another dialect
// is left to its driver; without one it gets the same double quotes.
QString quoteName(const Target& t, const QString& name) {
    if (t.dialect == Dialect::Other && t.driver)
        return t.driver->escapeIdentifier(name, QSqlDriver::FieldName);
    QString n = name;
    n.replace(QChar('"'), QStringLiteral("\"\""));
    return QChar('"') + n + QChar('"');
}

Sql selectAll(const Target& t, const QString& field) {
    Sql s;
    s.text = QStringLiteral("SELECT * FROM ") + quoteName(t, t.table);
    // A named field narrows the result to the records where it is not NULL; an empty name or *
    // takes them all.
    if (!field.isEmpty() && field != QStringLiteral("*"))
        s.text += QStringLiteral(" WHERE ") + quoteName(t, field) + QStringLiteral(" IS NOT NULL");
    return s;
}

// With ; as the AND symbol, a;b over the fields F and G gives WHERE ((F LIKE ?) AND (F LIKE ?)) OR
// ((G LIKE ?) AND (G LIKE ?)), with likeExpr's form of each LIKE, bound as a, b, a, b. Both terms
// must therefore match in the same field.
Compiled charSearch(const Target& t, const QString& field, const QString& query, const Symbols& sy) {
    Compiled c;
    if (query.isEmpty()) {
        c.error = QStringLiteral("文字列がない");
        return c;
    }
    // Terms at the AND and OR symbols; a term may start with NOT.
    std::vector<Term> terms(1);
    // The symbols are compared with one character at a time, so each has to be a single character.
    // Quotes mean nothing here: an AND or OR symbol splits wherever it stands.
    for (QChar ch : query) {
        const QString s(ch);
        if (s == sy.andSym || s == sy.orSym) {
            Term next;
            next.joiner = s == sy.andSym ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            terms.push_back(next);
            continue;
        }
        Term& cur = terms.back();
        // The NOT symbol counts only as the first character of a term; later on, or a second time,
        // it is ordinary text.
        if (cur.text.isEmpty() && !cur.negated && s == sy.notSym) cur.negated = true;
        else cur.text += ch;
    }
    if (int(terms.size()) > kMaxTerms) {
        c.error = QStringLiteral("検索語が多すぎる (15 まで)");
        return c;
    }
    // Catches a;;b, a symbol at either end and a NOT with nothing behind it.
    for (const Term& tm : terms)
        if (tm.text.isEmpty()) {
            c.error = QStringLiteral("文字列がない");
            return c;
        }

    std::vector<QString> names;
    if (field.isEmpty() || field == QStringLiteral("*")) {
        // With * binary fields are passed over in silence; one asked for by name is an error
        // further down.
        for (const DbField& f : t.fields)
            if (!f.binary) names.push_back(f.name);
        if (names.empty()) {
            c.error = QStringLiteral("バイナリフィールドしかない");
            return c;
        }
    } else {
        const DbField* f = findField(t, field);
        if (!f) {
            c.error = QStringLiteral("フィールドがない");
            return c;
        }
        if (f->binary) {
            c.error = QStringLiteral("バイナリデータ は検索できない");
            return c;
        }
        names.push_back(field);
    }

    QString where;
    for (size_t i = 0; i < names.size(); ++i) {
        // Closes one field's parenthesis and opens the next; the outermost pair comes from the
        // final SELECT.
        if (i) where += QStringLiteral(") OR (");
        const QString like = likeExpr(t, names[i]);
        // Terms are joined without further grouping, so SQL's precedence holds: with | for OR,
        // a|b;c means a OR (b AND c).
        for (const Term& tm : terms) {
            where += tm.joiner + QChar('(') + (tm.negated ? QStringLiteral(" NOT ") : QString()) + like +
                     QChar(')');
            // No % is added here: abc matches just the whole value, %abc% matches anywhere in it.
            c.sql.binds << foldAscii(tm.text);
        }
    }
    c.sql.text = QStringLiteral("SELECT * FROM ") + quoteName(t, t.table) + QStringLiteral(" WHERE (") +
                 where + QChar(')');
    return c;
}

// With ; for AND and | for OR, 1['a%']|2[>=5;<10] becomes WHERE ( (( F1 LIKE ? )) OR (( F2 >= ? )
// AND ( F2 < ? )) ), written here with F1 and F2 for the first two fields and bound as a%, 5, 10.
Compiled fieldSearch(const Target& t, const QString& q, const Symbols& sy) {
    Compiled c;
    auto fail = [&](const char* msg) {
        c.error = QString::fromUtf8(msg);
        // Binds gathered before the error are dropped, so no half-built statement goes out with
        // the message.
        c.sql = {};
        return c;
    };
    if (q.trimmed().isEmpty()) return fail("文字列がない");
    auto isSym = [&](qsizetype p, const QString& s) { return p < q.size() && QString(q[p]) == s; };
    auto skipBlanks = [&](qsizetype& p) {
        while (p < q.size() && q[p] == QChar(' ')) ++p;
    };

    qsizetype p = 0;
    QString groups;
    int groupCount = 0;
    while (true) {
        skipBlanks(p);
        bool notGroup = false;
        if (isSym(p, sy.notSym)) {
            notGroup = true;
            ++p;
            skipBlanks(p);
        }
        // The field number.
        qsizetype d = p;
        while (d < q.size() && q[d].isDigit() && q[d].unicode() < 128) ++d;
        // No digit was found. Full-width digits pass isDigit but not the test below 128, so they
        // end here too.
        if (d == p) return fail(p < q.size() && q[p] == QChar('[') ? "フィールドNo. がない" : "[ がない");
        bool okNum = false;
        const int n = q.mid(p, d - p).toInt(&okNum);
        // Numbers count from 1 in the order of t.fields, so 2 takes index 1. One too large for int
        // clears okNum and gets the same message.
        if (!okNum || n < 1 || n > int(t.fields.size())) return fail("フィールドNo. が不正");
        p = d;
        skipBlanks(p);
        if (p >= q.size() || q[p] != QChar('[')) return fail("[ がない");
        ++p;
        if (++groupCount > kMaxTerms) return fail("括弧が多すぎる (15 まで)");
        const DbField& fld = t.fields[size_t(n - 1)];
        const QString name = quoteName(t, fld.name);

        // Conditions up to "]".
        QString group;
        int condCount = 0;
        // Each round reads one condition, then ] or a symbol. After a symbol another condition has
        // to follow, so 1[=2;] fails for want of an operator.
        while (true) {
            skipBlanks(p);
            if (p >= q.size()) return fail("] がない");
            bool notCond = false;
            if (isSym(p, sy.notSym)) {
                notCond = true;
                ++p;
                skipBlanks(p);
            }
            if (++condCount > kMaxTerms) return fail("条件が多すぎる (15 まで)");
            QString cond;
            if (p < q.size() && q[p] == QChar('\'')) {
                QString pattern;
                if (!readQuoted(q, p, pattern)) return fail("' がない");
                cond = likeExpr(t, fld.name);
                c.sql.binds << foldAscii(pattern);
            } else {
                // The longer operators come before their own beginnings; with > first, >=5 would
                // be read as > and the value =5.
                static const char* const ops[] = {">=", "<=", "<>", "=", ">", "<", "B", "I", "N"};
                QString op;
                for (const char* o : ops)
                    if (q.mid(p).startsWith(QLatin1String(o))) {
                        op = QLatin1String(o);
                        break;
                    }
                if (op.isEmpty()) return fail("演算子  or  ' がない");
                p += op.size();
                // The operand runs to the next AND/OR symbol or "]" outside quotes.
                QString raw;
                bool inQuote = false;
                while (p < q.size()) {
                    const QChar ch = q[p];
                    // A doubled quote flips the flag twice and so leaves it as it was. In ='a;b]'
                    // the symbol and the bracket are part of the value.
                    if (ch == QChar('\'')) inQuote = !inQuote;
                    else if (!inQuote && (ch == QChar(']') || isSym(p, sy.andSym) || isSym(p, sy.orSym)))
                        break;
                    raw += ch;
                    ++p;
                }
                if (inQuote) return fail("' がない");
                if (p >= q.size()) return fail("] がない");
                if (op == QStringLiteral("B")) {
                    // "low AND high", each bound.
                    const qsizetype k = raw.indexOf(QStringLiteral(" AND "), 0, Qt::CaseInsensitive);
                    QString lo, hi;
                    // For B1 AND 5, raw is "1 AND 5" and k is 1; the 5 characters of " AND " are
                    // stepped over, leaving 1 and 5. The word is matched in either case.
                    if (k < 0 || !unquote(raw.left(k), lo) || !unquote(raw.mid(k + 5), hi) || lo.isEmpty() ||
                        hi.isEmpty())
                        return fail("BETWEEN の値がない (例 B1 AND 5)");
                    cond = name + QStringLiteral(" BETWEEN ? AND ?");
                    c.sql.binds << lo << hi;
                } else if (op == QStringLiteral("I") || op == QStringLiteral("N")) {
                    // A list split at commas outside quotes.
                    QStringList items;
                    QString cur;
                    bool inQ = false;
                    // 'a,b',c makes two items, 'a,b' and c, and so two marks. The last item has no
                    // comma after it and is added behind the loop.
                    for (QChar ch : raw) {
                        if (ch == QChar('\'')) inQ = !inQ;
                        if (ch == QChar(',') && !inQ) {
                            items << cur;
                            cur.clear();
                        } else {
                            cur += ch;
                        }
                    }
                    items << cur;
                    QStringList marks;
                    for (const QString& it : items) {
                        QString v;
                        // An empty item, as in 1,,2, is refused and not bound as an empty text.
                        if (!unquote(it, v) || v.isEmpty()) return fail("リストの値がない");
                        c.sql.binds << v;
                        marks << QStringLiteral("?");
                    }
                    cond = name + (op == QStringLiteral("I") ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN (")) +
                           marks.join(QStringLiteral(", ")) + QChar(')');
                } else {
                    QString v;
                    if (!unquote(raw, v)) return fail("' がない");
                    if (v.isEmpty()) return fail("値がない");
                    cond = name + QChar(' ') + op + QStringLiteral(" ?");
                    c.sql.binds << v;
                }
            }
            // NOT binds more loosely than a comparison in SQL, so it turns the whole condition
            // round without parentheses of its own.
            if (notCond) cond = QStringLiteral("NOT ") + cond;
            group += QStringLiteral("( ") + cond + QStringLiteral(" )");
            skipBlanks(p);
            if (p >= q.size()) return fail("] がない");
            if (q[p] == QChar(']')) {
                ++p;
                break;
            }
            if (isSym(p, sy.andSym)) group += QStringLiteral(" AND ");
            else if (isSym(p, sy.orSym)) group += QStringLiteral(" OR ");
            else return fail("] がない");
            ++p;
        }
        groups += notGroup ? QStringLiteral(" NOT (") + group + QChar(')') : group;

        skipBlanks(p);
        // Only here can the text end properly. A symbol after the last group sends the loop round
        // again, and 1[=2]; then fails because no field number follows.
        if (p >= q.size()) break;
        // Each group sits in its own parentheses, so an OR inside one cannot reach across into the
        // next.
        if (isSym(p, sy.andSym)) groups += QStringLiteral(") AND (");
        else if (isSym(p, sy.orSym)) groups += QStringLiteral(") OR (");
        else return fail("][ 括弧間にAND記号(;), OR記号(|)がない");
        ++p;
    }
    c.sql.text = QStringLiteral("SELECT * FROM ") + quoteName(t, t.table) + QStringLiteral(" WHERE ( (") +
                 groups + QStringLiteral(") )");
    return c;
}

} // namespace morva::db
