#include "base/filename.h"

#include <QDir>
#include <QProcess>

namespace morva {
namespace {

bool isSep(QChar c) { return c == QChar('\\') || c == QChar('/'); }
bool isTrim(QChar c) { return c == QChar(' ') || c == QChar('"') || c == QChar('\''); }

void trimFront(QString& s) {
    while (s.size() >= 2 && isTrim(s[0])) s.remove(0, 1);
}
void trimBack(QString& s) {
    while (s.size() >= 2 && isTrim(s[s.size() - 1])) s.chop(1);
}

} // namespace

PathSplit splitPath(const QString& path) {
    qsizetype i = path.size() - 1;
    while (i >= 0 && !isSep(path[i])) --i;
    return {path.left(i + 1), path.mid(i + 1)};
}

int FlKind(const QString& path) {
    const QString name = splitPath(path).name;
    const qsizetype dot = name.indexOf(QChar('.'), 1);
    if (dot < 0) return KindNone;
    QString ext = name.mid(dot + 1);
    while (!ext.isEmpty() && isTrim(ext[ext.size() - 1])) ext.chop(1);
    if (ext.isEmpty() || ext[0] == QChar(' ')) return KindNone;

    // Only TXT, Txt and txt are the same extension; tXt is not.
    const QString up = ext.toUpper();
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
    if (p.startsWith(QStringLiteral("~/")) || p == QStringLiteral("~") ||
        p.startsWith(QStringLiteral("~:")))
        p = QDir::homePath() + p.mid(1);
    // "%1:\Calc" with the macro %1 naming a folder gives "/folder:/Calc".
    if (p.startsWith(QChar('/'))) {
        const qsizetype c = p.indexOf(QChar(':'));
        if (c > 0 && (c + 1 == p.size() || p[c + 1] == QChar('/'))) p.remove(c, 1);
    }
    while (p.contains(QStringLiteral("//"))) p.replace(QStringLiteral("//"), QStringLiteral("/"));
    return p;
}

QString withSlash(const QString& folder) {
    if (folder.isEmpty() || isSep(folder[folder.size() - 1])) return folder;
    return folder + QChar('/');
}

ProgramLine programLine(const QString& setting) {
    ProgramLine r;
    const FileNameRule rule = fileNameRule(setting);
    r.layout = rule.layout;
    QStringList words = QProcess::splitCommand(rule.name);
    if (words.isEmpty()) return r;
    r.program = localPath(words.takeFirst());
    r.args = words;
    return r;
}

} // namespace morva
