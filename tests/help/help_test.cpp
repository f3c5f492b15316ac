// Keyword help: the page and anchor a word opens, and the browser start.
#include "help/help.h"
#include "help/info.h"
#include "lang/engine_version.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "text/word_at_caret.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace morva;

namespace {
// EXPECT stands here because ASSERT returns without a value, which a function returning QString
// does not allow. A page that fails to open is reported by name and reads as empty text, and the
// caller goes on.
QString readDoc(const char* name) {
    QFile f(QStringLiteral(MORVA_DOC "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll());
}

help::Topic topicAt(const QString& text, int caret, const QStringList& keys) {
    return help::topicFor(wordAtCaret(text, caret, QString()), keys);
}
} // namespace

TEST(HelpTopic, AnchorsRoundTripThroughThePage) {
    // "G" and "g" must get different anchors, and the list comparison also checks order, so
    // referenceKeys has to return the keys as they stand in the page.
    const QStringList keys{QStringLiteral("G"), QStringLiteral("g"), QStringLiteral("%A"),
                           QStringLiteral(">"), QStringLiteral("#OtCnt"), QStringLiteral("`")};
    QString html;
    for (const QString& k : keys) html += QStringLiteral("<section id=\"%1\">").arg(help::anchorOf(k));
    EXPECT_EQ(help::referenceKeys(html), keys);
    // "%" is U+0025 and becomes "_0025", while the letter A stays as it is: "k-" + "_0025" + "A".
    EXPECT_EQ(help::anchorOf(QStringLiteral("%A")), QStringLiteral("k-_0025A"));
    EXPECT_EQ(help::anchorOf(QStringLiteral("G")), QStringLiteral("k-G"));
}

// F1 on the shipped manual: "G1" opens the G entry, ">" the split entry, an
// empty text or a word without an entry the contents.
TEST(HelpTopic, TheWordAtTheCaretOpensItsReferenceEntry) {
    const QStringList keys = help::referenceKeys(readDoc(help::kReference));
    // Guards the cases below: with an empty key list, those that expect the contents page could
    // pass without testing anything.
    ASSERT_GT(keys.size(), 100);
    const help::Topic contents{QStringLiteral("index.html"), QString()};
    // Builds the expected anchor with anchorOf itself, so the cases test which entry is chosen;
    // the spelling of anchors is pinned in the test above.
    const auto ref = [](const char* key) {
        return help::Topic{QStringLiteral("ref.html"), help::anchorOf(QString::fromUtf8(key))};
    };
    EXPECT_EQ(topicAt(QStringLiteral("G1"), 0, keys), ref("G"));
    // Carets count from 0, so 1 is the ">" between "5" and "A"; in "X1+N1=" below, caret 2 is the
    // "+".
    EXPECT_EQ(topicAt(QStringLiteral("5>A"), 1, keys), ref(">"));
    EXPECT_EQ(topicAt(QStringLiteral(""), 0, keys), contents);
    EXPECT_EQ(topicAt(QStringLiteral("1 2"), 1, keys), contents);   // on a blank
    EXPECT_EQ(topicAt(QStringLiteral("gP1"), 0, keys), ref("gP"));
    EXPECT_EQ(topicAt(QStringLiteral("X1+N1="), 2, keys), ref("+"));
    EXPECT_EQ(topicAt(QStringLiteral("sd"), 0, keys), ref("s"));   // longest entry that fits
    EXPECT_EQ(topicAt(QStringLiteral("%NC"), 0, keys), ref("%"));
    EXPECT_EQ(topicAt(QStringLiteral("ひらがな"), 0, keys), contents);
}

// Every anchor the help can compute exists once, and every link inside the
// manual points at a page and anchor that exist.
TEST(HelpTopic, ManualLinksAndAnchorsResolve) {
    // A link to a page not listed here fails in the second loop, so a new manual page has to be
    // added to this list.
    const QStringList pages{QStringLiteral("index.html"), QStringLiteral("start.html"),
                            QStringLiteral("ref.html"), QStringLiteral("memory.html"),
                            QStringLiteral("graph.html"), QStringLiteral("text.html"),
                            QStringLiteral("serial.html"), QStringLiteral("print.html"),
                            QStringLiteral("database.html"), QStringLiteral("search.html"),
                            QStringLiteral("settings.html")};
    QHash<QString, QSet<QString>> ids;
    for (const QString& p : pages) {
        const QString html = readDoc(p.toUtf8().constData());
        ids[p];   // a page without anchors is still a target
        static const QRegularExpression idRe(QStringLiteral("\\bid=\"([^\"]+)\""));
        for (auto it = idRe.globalMatch(html); it.hasNext();) {
            const QString id = it.next().captured(1);
            EXPECT_FALSE(ids[p].contains(id)) << "twice in " << p.toStdString() << ": " << id.toStdString();
            ids[p].insert(id);
        }
    }
    // A second pass is needed because a page may link to one that comes later in the list, whose
    // ids must already be collected.
    for (const QString& p : pages) {
        const QString html = readDoc(p.toUtf8().constData());
        // Group 1 is the page, group 2 the anchor: "ref.html#k-G" gives "ref.html" and "k-G". A
        // bare "#k-G" leaves group 1 empty and means the current page.
        static const QRegularExpression hrefRe(QStringLiteral("\\bhref=\"([^\"#]*)(?:#([^\"]*))?\""));
        for (auto it = hrefRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const QString target = m.captured(1).isEmpty() ? p : m.captured(1);
            if (target == QStringLiteral("style.css")) continue;
            SCOPED_TRACE(p.toStdString() + " -> " + m.captured(0).toStdString());
            ASSERT_TRUE(ids.contains(target));
            if (!m.captured(2).isEmpty()) EXPECT_TRUE(ids[target].contains(m.captured(2)));
        }
    }
}

TEST(HelpOpen, StartsTheBrowserOfHlpBPWithTheUrlAsLastArgument) {
    QTemporaryDir dir;
    QFile page(dir.path() + QStringLiteral("/ref.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    auto wb = std::make_unique<Workbench>();
    HeadlessHost host;
    Interp in(*wb, host);

    // The quotes keep "my browser" together as the program name. The closing "2#" selects the
    // window mode, expected as Maximized below, and must not reach the argument list.
    wb->set.HlpBP = QStringLiteral("\"my browser\" --new-window 2#");
    const help::Topic t{QStringLiteral("ref.html"), help::anchorOf(QStringLiteral(">"))};
    ASSERT_TRUE(help::open(in, dir.path(), t));
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].program, QStringLiteral("my browser"));
    // The anchor is joined on after the path has become a URL, because fromLocalFile would encode
    // a "#" as part of the file name. ">" is U+003E, hence "_003E".
    EXPECT_EQ(host.started[0].args,
              (QStringList{QStringLiteral("--new-window"),
                           QUrl::fromLocalFile(dir.path() + QStringLiteral("/ref.html")).toString() +
                               QStringLiteral("#k-_003E")}));
    EXPECT_EQ(host.started[0].mode, WindowMode::Maximized);

    // A missing page or an empty setting starts nothing and says why.
    EXPECT_FALSE(help::open(in, dir.path(), {QStringLiteral("none.html"), QString()}));
    EXPECT_NE(wb->lbl[Lbl2].indexOf(QStringLiteral("マニュアルがない")), -1);
    // ref.html still exists, so this refusal can come from the empty setting alone.
    wb->set.HlpBP.clear();
    EXPECT_FALSE(help::open(in, dir.path(), t));
    EXPECT_NE(wb->lbl[Lbl2].indexOf(QStringLiteral("HlpBP")), -1);
    EXPECT_EQ(host.started.size(), 1u);
}

TEST(HelpInfo, EngineVersionComesFromTheLibraryAndAMissingOneSaysSo) {
    EXPECT_EQ(engineVersionText(QString()), QStringLiteral("1.4022 [4242]"));
    EXPECT_TRUE(engineVersionText(QStringLiteral("/nonexistent/libkep.so")).startsWith(QStringLiteral("不明")));
}

TEST(HelpInfo, FileInformationNamesPathSizeKindEncodingAndLines) {
    QTemporaryDir dir;
    struct Case { const char* name; QByteArray bytes; const char* enc; int lines; };
    // The line count is the number of breaks plus one, so b.txt, which ends in a break, has 3; the
    // empty d.txt has 0. In c.ini the lone 0x82 is the first half of a two-byte character, so
    // decoding fails and no lines are counted. The BOM literal is split before "1" because a hex
    // escape would otherwise swallow that digit.
    const Case cases[] = {
        {"a.txt", QByteArray("1+2=\r\n\x82\xa0\r\nN1"), "Shift_JIS (CP932)", 3},
        {"b.txt", QByteArray("\xEF\xBB\xBF" "1\r\n2\r\n"), "UTF-8 (BOM 付き)", 3},
        {"c.ini", QByteArray("\x82"), "Shift_JIS (CP932) ではない", 0},
        {"d.txt", QByteArray(), "Shift_JIS (CP932)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out the buffered bytes; fileInfoText opens the path on its own and must
        // find the full size.
        f.close();
        const QString t = help::fileInfoText(path);
        EXPECT_NE(t.indexOf(QStringLiteral("パス:  ") + path), -1) << t.toStdString();
        EXPECT_NE(t.indexOf(QStringLiteral("大きさ:  %1 [B]").arg(c.bytes.size())), -1) << t.toStdString();
        EXPECT_NE(t.indexOf(QStringLiteral("文字コード:  ") + QString::fromUtf8(c.enc)), -1) << t.toStdString();
        EXPECT_NE(t.indexOf(QStringLiteral("行数:  %1").arg(c.lines)), -1) << t.toStdString();
    }
    EXPECT_NE(help::fileInfoText(dir.filePath(QStringLiteral("a.txt"))).indexOf(QStringLiteral("種類:  テキスト")), -1);
    EXPECT_TRUE(help::fileInfoText(QStringLiteral("Tmp1.TXT")).startsWith(QStringLiteral("ファイルに保存されていない")));
}
