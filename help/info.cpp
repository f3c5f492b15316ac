/*
 * Builds the display texts for a file and for the program's version. For a file, the path is
 * resolved and checked, the bytes are read whole and decoded as UTF-8 or CP932, and the lines are
 * counted in the decoded text. A file that does not decode is still described, with the place of
 * its first bad byte.
 */
#include "help/info.h"

#include "base/cp932.h"
#include "base/filename.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace morva::help {

namespace {
QString kindName(int k) {
    switch (k) {
    case KindTxt: return QStringLiteral("テキスト");
    case KindRtf: return QStringLiteral("リッチテキスト");
    case KindIni: return QStringLiteral("設定ファイル");
    case KindNone: return QStringLiteral("拡張子なし");
    case KindOther: return QStringLiteral("その他");
    default: return k < 0 ? QStringLiteral("画像・メディア") : QStringLiteral("データファイル");
    }
}
} // namespace

QString fileInfoText(const QString& path) {
    const QString local = localPath(path);
    const QFileInfo fi(local);
    // A relative name is turned away, as it would otherwise be looked up in whatever the current
    // directory is.
    if (local.isEmpty() || !fi.isAbsolute() || !fi.isFile())
        return QStringLiteral("ファイルに保存されていないテキスト") +
               (path.isEmpty() ? QString() : QStringLiteral("  ( ") + path + QStringLiteral(" )"));
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("パス:  ") + local + QStringLiteral("\n読めない:  ") + f.errorString();
    const QByteArray bytes = f.readAll();
    QString encoding;
    QString text;
    // The mark alone decides the encoding: UTF-8 without it is decoded as CP932. badOffset counts
    // from 0 and the message from 1, so offset 0 is shown as byte 1.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark is counted: the place of the bad byte in the file.
        const cp932::Decoded d = cp932::decodeUtf8(bytes);
        encoding = d.ok ? QStringLiteral("UTF-8 (BOM 付き)")
                        : QStringLiteral("UTF-8 ではない (BOM 付き) ( %1 バイト目 )").arg(d.badOffset + 1);
        text = d.text;
    } else {
        const cp932::Decoded d = cp932::decode(bytes);
        encoding = d.ok ? QStringLiteral("Shift_JIS (CP932)")
                        : QStringLiteral("Shift_JIS (CP932) ではない ( %1 バイト目 )").arg(d.badOffset + 1);
        text = d.text;
    }
    // Lines as the text box shows them: CR LF, a lone CR or LF each break one.
    qsizetype lines = text.isEmpty() ? 0 : 1;
    // Counting starts at 1 for text that is not empty, so a final break adds an empty last line:
    // a, CR LF, b, LF gives 3. Skipping the LF after a CR keeps the pair from counting twice.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QChar('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QChar('\n')) ++i;
            ++lines;
        } else if (text.at(i) == QChar('\n')) {
            ++lines;
        }
    }
    return QStringLiteral("パス:  ") + local + QStringLiteral("\n大きさ:  ") +
           QString::number(bytes.size()) + QStringLiteral(" [B]\n種類:  ") + kindName(FlKind(local)) +
           QStringLiteral("\n文字コード:  ") + encoding + QStringLiteral("\n行数:  ") + QString::number(lines);
}

// qVersion() gives the Qt version in use at run time, which can differ from the one built against.
QString versionText(const QString& program, const QString& engine, const QString& os) {
    return QStringLiteral("MORVA  ") + program + QStringLiteral("\nQt  ") + QString::fromLatin1(qVersion()) +
           QStringLiteral("\nKEP (エンジン)  ") + engine + QStringLiteral("\nOS  ") + os;
}

} // namespace morva::help
