/*
 * Turns a word into a manual page and shows it in a browser. referenceKeys decodes the ids that
 * anchorOf writes, topicFor picks the longest of those keys that starts the word and encodes it
 * again, and urlOf joins page and anchor for open(). The encoder and the decoder must change
 * together, or the anchors no longer match the page.
 */
#include "help/help.h"

#include "base/filename.h"
#include "base/workbench.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace morva::help {

QString anchorOf(const QString& key) {
    QString id = QStringLiteral("k-");
    for (QChar c : key) {
        const char16_t u = c.unicode();
        // The underscore is escaped too (as _005F), so a decoder can tell it from the start of a
        // code. The hex digits are made upper case, since ids are compared exactly.
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            id += c;
        else
            id += QStringLiteral("_%1").arg(unsigned(u), 4, 16, QChar('0')).toUpper();
    }
    return id;
}

QStringList referenceKeys(const QString& refHtml) {
    static const QRegularExpression idRe(QStringLiteral("\\bid=\"k-([A-Za-z0-9_]*)\""));
    QStringList keys;
    for (auto it = idRe.globalMatch(refHtml); it.hasNext();) {
        const QString code = it.next().captured(1);
        QString key;
        bool ok = true;
        for (qsizetype i = 0; i < code.size() && ok;) {
            if (code.at(i) != QChar('_')) {
                key += code.at(i++);
                continue;
            }
            const uint u = code.mid(i + 1, 4).toUInt(&ok, 16);
            // Near the end mid() may return fewer than four characters, which can still parse as
            // hex; such a cut-off code drops the whole key.
            ok = ok && code.mid(i + 1, 4).size() == 4;
            key += QChar(char16_t(u));
            i += 5;
        }
        if (ok && !key.isEmpty()) keys << key;
    }
    return keys;
}

// The order of the keys does not matter, and an empty key cannot win because its length must
// exceed 0.
Topic topicFor(const QString& word, const QStringList& keys) {
    qsizetype best = 0;
    for (const QString& k : keys)
        if (k.size() > best && word.startsWith(k)) best = k.size();
    if (best == 0) return {QString::fromLatin1(kContents), QString()};
    return {QString::fromLatin1(kReference), anchorOf(word.left(best))};
}

QString urlOf(const QString& docDir, const Topic& t) {
    QUrl u = QUrl::fromLocalFile(docDir + QChar('/') + t.page);
    // Set apart from the path, so a # in the folder name is encoded and not taken for the start of
    // the anchor.
    if (!t.anchor.isEmpty()) u.setFragment(t.anchor);
    return u.toString(QUrl::FullyEncoded);
}

bool open(Core& in, const QString& docDir, const Topic& t) {
    Workbench& w = in.w;
    const auto refuse = [&](const QString& text) {
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, text);
        return false;
    };
    const QString page = docDir + QChar('/') + t.page;
    // The page and the setting are checked before anything is started; refuse returns false, so
    // its result can be passed straight on.
    if (!QFileInfo(page).isFile()) return refuse(QStringLiteral("マニュアルがない  ") + page);
    if (w.set.HlpBP.trimmed().isEmpty()) return refuse(QStringLiteral("ブラウザーのパスがない ( HlpBP )"));
    const ProgramLine pl = programLine(w.set.HlpBP);
    const WindowMode mode = pl.layout == 1 ? WindowMode::Minimized
                            : (pl.layout >= 2 && pl.layout <= 4) ? WindowMode::Maximized
                                                                 : WindowMode::Normal;
    QString why;
    if (!in.h.startProgram(pl.program, pl.args + QStringList{urlOf(docDir, t)}, mode, &why))
        return refuse(helperNotStarted(QStringLiteral("ブラウザー"), "HlpBP", pl.program, why));
    return true;
}

} // namespace morva::help
