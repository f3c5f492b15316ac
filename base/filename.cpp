/*
 * Takes file names, settings and command lines apart as plain strings, without looking at the
 * disk; only the home folder comes from the system. Suffixes are removed from the end inwards,
 * first "n#" and then "*", in both fileNameRule and programLine. programLine then passes the rest
 * through splitCommandLine and maps the first word with localPath. expandDriveMacros follows the
 * same quoting rules, so its result can be split afterwards.
 */
#include "base/filename.h"

#include <QDir>

namespace morva {
namespace {

bool isSep(QChar c) { return c == QChar('\\') || c == QChar('/'); }
bool isTrim(QChar c) { return c == QChar(' ') || c == QChar('"') || c == QChar('\''); }

// The size test leaves at least one character, so a text of three blanks ends as one blank, not as
// an empty string.
void trimFront(QString& s) {
    while (s.size() >= 2 && isTrim(s[0])) s.remove(0, 1);
}
void trimBack(QString& s) {
    while (s.size() >= 2 && isTrim(s[s.size() - 1])) s.chop(1);
}

} // namespace

PathSplit splitPath(const QString& path) {
    // Without a separator i ends at -1, which makes the folder empty and the name the whole path.
    qsizetype i = path.size() - 1;
    while (i >= 0 && !isSep(path[i])) --i;
    return {path.left(i + 1), path.mid(i + 1)};
}

int FlKind(const QString& path) {
    const QString name = splitPath(path).name;
    // Starting at 1 makes ".txt" a name without extension. The first dot found counts, so
    // "a.b.txt" has the extension "b.txt" and is KindOther.
    const qsizetype dot = name.indexOf(QChar('.'), 1);
    if (dot < 0) return KindNone;
    QString ext = name.mid(dot + 1);
    while (!ext.isEmpty() && isTrim(ext[ext.size() - 1])) ext.chop(1);
    if (ext.isEmpty() || ext[0] == QChar(' ')) return KindNone;

    // Only TXT, Txt and txt are the same extension; tXt is not.
    const QString up = ext.toUpper();
    // The capitalised form, "Txt" for "TXT", is the third accepted spelling.
    const QString cap = up.left(1) + up.mid(1).toLower();
    if (ext != up && ext != up.toLower() && ext != cap) return KindOther;
    static const struct { const char* ext; int code; } table[] = {
        {"TXT", KindTxt}, {"RTF", KindRtf}, {"INI", KindIni}, {"BMP", KindBmp},
        {"JPG", KindJpg}, {"GIF", KindGif}, {"WAV", KindWav}, {"AVI", KindAvi},
        {"WMA", KindWma}, {"MPA", KindMpa}, {"CDA", KindCda}, {"MP3", KindMp3},
        {"MP4", KindMp4}, {"MPG", KindMpg}, {"MDB", KindMdb}, {"CSV", KindCsv},
        {"XLS", KindXls}, {"DB", KindDb},   {"DBF", KindDbf},
    };
    for (const auto& t : table)
        if (up == QLatin1String(t.ext)) return t.code;
    return KindOther;
}

FileNameRule fileNameRule(const QString& text) {
    FileNameRule r;
    QString s = text;
    trimFront(s);
    trimBack(s);
    // The order of the suffixes matters: "calc.txt*2#" gives layout 2 and the start mark, while
    // "calc.txt2#*" gives the start mark and the name "calc.txt2#".
    if (s.size() >= 2 && s.endsWith(QChar('#'))) {
        const QChar d = s[s.size() - 2];
        r.layout = (d >= QChar('0') && d <= QChar('5')) ? d.unicode() - '0' : 0;
        s.chop(2);
        trimBack(s);
    }
    if (s.endsWith(QChar('*'))) {
        r.start = true;
        s.chop(1);
        trimBack(s);
    }
    r.name = s;
    return r;
}

QString localPath(const QString& path) {
    QString p = path;
    p.replace(QChar('\\'), QChar('/'));
    // Must run before the colon step: "~:/Calc" becomes the home folder plus ":/Calc", and the
    // step below then removes the colon.
    if (p.startsWith(QStringLiteral("~/")) || p == QStringLiteral("~") ||
        p.startsWith(QStringLiteral("~:")))
        p = QDir::homePath() + p.mid(1);
    // "%1:\Calc" with the macro %1 naming a folder gives "/folder:/Calc".
    if (p.startsWith(QChar('/'))) {
        const qsizetype c = p.indexOf(QChar(':'));
        // Only the first colon is looked at, and it goes only before a slash or at the end;
        // "/a/b:c" stays, as does "C:/x", which has no leading slash.
        if (c > 0 && (c + 1 == p.size() || p[c + 1] == QChar('/'))) p.remove(c, 1);
    }
    while (p.contains(QStringLiteral("//"))) p.replace(QStringLiteral("//"), QStringLiteral("/"));
    return p;
}

QString withSlash(const QString& folder) {
    // An empty folder stays empty, since a lone slash would name the root.
    if (folder.isEmpty() || isSep(folder[folder.size() - 1])) return folder;
    return folder + QChar('/');
}

QStringList splitCommandLine(const QString& line) {
    QStringList words;
    QString word;
    // Kept apart from the text of the word so that an empty pair of quotes still counts: a "" b
    // gives three words, the middle one empty.
    bool inWord = false;
    QChar quote;   // the open quote, null outside quotes
    for (const QChar c : line) {
        if (!quote.isNull()) {
            // Only the same kind of quote closes; the other kind inside is an ordinary character,
            // as in "it's".
            if (c == quote) quote = QChar();
            else word += c;
        } else if (c == QChar('"') || c == QChar('\'')) {
            quote = c;
            inWord = true;
        } else if (c == QChar(' ') || c == QChar('\t')) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

ProgramLine programLine(const QString& setting) {
    ProgramLine r;
    // The suffixes first: the file name rule would also strip the quote that
    // opens a quoted program path.
    QString s = setting;
    auto trimBlanks = [&s] {
        while (!s.isEmpty() && (s.back() == QChar(' ') || s.back() == QChar('\t'))) s.chop(1);
    };
    trimBlanks();
    if (s.size() >= 2 && s.endsWith(QChar('#'))) {
        const QChar d = s[s.size() - 2];
        r.layout = (d >= QChar('0') && d <= QChar('5')) ? d.unicode() - '0' : 0;
        s.chop(2);
        trimBlanks();
    }
    // The mark is only taken off, as ProgramLine has no field for it; left on, it would become
    // part of the last word.
    if (s.endsWith(QChar('*'))) {
        s.chop(1);
        trimBlanks();
    }
    QStringList words = splitCommandLine(s);
    // A blank setting returns an empty program, but a layout already read is kept.
    if (words.isEmpty()) return r;
    // Only the program is mapped to a local path; the arguments stay as written.
    r.program = localPath(words.takeFirst());
    r.args = words;
    return r;
}

QString helperNotStarted(const QString& what, const char* key, const QString& program, const QString& why) {
    return what + QStringLiteral("を起動できない  ") + program + QStringLiteral("  (") + why +
           QStringLiteral(")  ⇒ KEP.INI の ") + QLatin1String(key) + QStringLiteral(" を変更");
}

QString expandDriveMacros(const QString& line, const std::array<QString, 10>& drive, bool lead) {
    QString out;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A "%" at the end of the line or before anything but a digit stays literal, and the digit
        // test keeps the index within the ten values.
        const bool macro = c == QChar('%') && i + 1 < line.size() && line[i + 1] >= QChar('0') &&
                           line[i + 1] <= QChar('9') && (!lead || i == 0);
        if (!macro) {
            // Quotes are followed only in the line itself; a value is inserted whole, so quotes or
            // macros inside it are not interpreted here.
            if (quote.isNull() && (c == QChar('"') || c == QChar('\''))) quote = c;
            else if (c == quote) quote = QChar();
            out += c;
            continue;
        }
        const QString& v = drive[size_t(line[i + 1].unicode() - '0')];
        ++i;
        if (quote.isNull() && (v.contains(QChar(' ')) || v.contains(QChar('\t')))) {
            // Takes the single quote when the value itself holds a double one. With "/my docs" for
            // %1, the line %1/a.txt becomes "/my docs"/a.txt, which splitCommandLine reads as one
            // word because a quote may close in mid-word.
            const QChar q = v.contains(QChar('"')) ? QChar('\'') : QChar('"');
            out += q + v + q;
        } else {
            out += v;
        }
    }
    return out;
}

} // namespace morva
