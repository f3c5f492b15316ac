/*
 * Turns CP932 bytes into a table of strings and back, and adds or removes empty outer columns. An
 * edit of a file chains parseCsv, changeColumns and formatCsv on one CsvTable. parseCsv pads the
 * header and the rows to one width, and changeColumns relies on that when it removes the same
 * index from all of them. Nothing is kept between calls; a failure returns false and puts a reason
 * into `why`, which may be null.
 */
#include "db/csv.h"
#include "base/cp932.h"

namespace morva::db {

bool parseCsv(const QByteArray& bytes, CsvTable& out, QString* why) {
    const cp932::Decoded d = cp932::decode(bytes);
    if (!d.ok) {
        if (why) *why = QStringLiteral("CP932 のテキストではない (バイト位置 %1)").arg(d.badOffset);
        return false;
    }
    const QString& s = d.text;
    std::vector<QStringList> lines;
    QStringList cur;
    QString field;
    // `wasQuoted` lasts until the field ends, so a second opening quote in the same field is plain
    // text. `any` marks a record that has begun but not ended.
    bool quoted = false, wasQuoted = false, any = false;
    auto endField = [&] {
        cur << field;
        field.clear();
        wasQuoted = false;
    };
    auto endLine = [&] {
        endField();
        lines.push_back(cur);
        cur.clear();
        any = false;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == QChar('"')) {
                if (i + 1 < s.size() && s[i + 1] == QChar('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks precede it, and those blanks
        // are dropped. `"a""b",c` gives `a"b` and `c`; in `5"x` the quote stays a character.
        if (c == QChar('"') && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = wasQuoted = true;
            any = true;
        } else if (c == QChar(',')) {
            endField();
            any = true;
        } else if (c == QChar('\r') || c == QChar('\n')) {
            if (c == QChar('\r') && i + 1 < s.size() && s[i + 1] == QChar('\n')) ++i;
            endLine();
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted) {
        if (why) *why = QStringLiteral("\" が閉じていない");
        return false;
    }
    // Closes a last record that has no line break after it: `a,` at the end still gives two
    // fields, the second empty.
    if (any || !field.isEmpty() || !cur.isEmpty()) endLine();
    // A final empty line is the end of the last record, not a record.
    while (!lines.empty() && lines.back().size() == 1 && lines.back()[0].isEmpty()) lines.pop_back();

    out = {};
    if (lines.empty()) return true;
    out.header = lines.front();
    // The widest line sets the width. Two header names over a row of three cells become three
    // names, the last one empty.
    qsizetype width = out.header.size();
    for (size_t i = 1; i < lines.size(); ++i) width = std::max(width, lines[i].size());
    while (out.header.size() < width) out.header << QString();
    for (size_t i = 1; i < lines.size(); ++i) {
        QStringList r = lines[i];
        while (r.size() < width) r << QString();
        out.rows.push_back(r);
    }
    return true;
}

namespace {

QString csvField(const QString& v) {
    const bool quote = v.contains(QChar(',')) || v.contains(QChar('"')) || v.contains(QChar('\r')) ||
                       v.contains(QChar('\n')) || v.startsWith(QChar(' ')) || v.endsWith(QChar(' '));
    if (!quote) return v;
    QString q = v;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QChar('"') + q + QChar('"');
}

} // namespace

bool formatCsv(const CsvTable& t, QByteArray& out, QString* why) {
    QString text;
    auto line = [&](const QStringList& r) {
        QStringList f;
        for (const QString& v : r) f << csvField(v);
        text += f.join(QChar(',')) + QStringLiteral("\r\n");
    };
    line(t.header);
    for (const QStringList& r : t.rows) line(r);
    // The whole text is encoded before `out` is touched, so a failure leaves the caller's bytes as
    // they were.
    const cp932::Encoded e = cp932::encodeExact(text);
    if (!e.ok) {
        if (why) *why = QStringLiteral("CP932 で書けない文字がある: ") + text.mid(e.badIndex, 1);
        return false;
    }
    out = e.bytes;
    return true;
}

bool changeColumns(CsvTable& t, CsvColumn what, QString* why) {
    const bool first = what == CsvColumn::AddFirst || what == CsvColumn::DeleteFirst;
    if (what == CsvColumn::AddFirst || what == CsvColumn::AddLast) {
        auto add = [&](QStringList& r) { first ? r.prepend(QString()) : r.append(QString()); };
        add(t.header);
        for (QStringList& r : t.rows) add(r);
        return true;
    }
    if (t.header.isEmpty()) {
        if (why) *why = QStringLiteral("列がない");
        return false;
    }
    const qsizetype col = first ? 0 : t.header.size() - 1;
    // Every row is checked before anything is removed, so a refusal leaves the table unchanged.
    // Only the records count: a column with nothing but a heading can be deleted.
    for (const QStringList& r : t.rows)
        if (!r.value(col).isEmpty()) {
            if (why) *why = first ? QStringLiteral("最前列にデータがある") : QStringLiteral("最後列にデータがある");
            return false;
        }
    t.header.removeAt(col);
    for (QStringList& r : t.rows) r.removeAt(col);
    return true;
}

} // namespace morva::db
