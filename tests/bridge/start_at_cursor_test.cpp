// The start at the text cursor on a later page of a paged program text:
// both engines begin right after the cursor's character in the whole text.
#include "bridge/engine_runner.h"
#include "text/pages.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::EngineRunner;

TEST(StartAtCursor, BothEnginesStartAfterTheCursorOnALaterPage) {
    // Page 1 holds additions of 1000 that a start there would count; "100"
    // and three additions of 1 stand on page 2.
    QString text;
    while (text.size() < 1500) text += QStringLiteral("+1000\r\n");
    text += QStringLiteral("100\r\n+1\r\n+1\r\n+1\r\n=");
    for (const bool engine : {false, true}) {
        SCOPED_TRACE(engine ? "F12" : "F11");
        EngineRunner r;
        r.wb->set.TxtEx = 1000;
        r.wb->TFXAll = text;
        pages::firstPage(r.in);
        pages::cutPage(r.in, 2, false);
        ASSERT_EQ(r.wb->tx.TFXPage, 2);
        r.in.setStartOption(1);
        const QString box = r.host.tfxText();
        r.host.setCaret(int(box.indexOf(QStringLiteral("\r\n100\r\n"))) + 2);
        r.printed.clear();
        if (engine) r.in.KepStDll_Click();
        else r.in.KepStVB_Click();
        ASSERT_FALSE(r.failed()) << r.printed.join(QChar('|')).toStdString();
        EXPECT_EQ(r.printed.join(QChar('|')).toStdString(), " 103");
    }
}
