// Texts from the system clipboard: other programs give their lines with LF
// (Qt's own form), the language counts and splits lines at CR LF.
#include "app/fmain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace morva;

TEST(ClipboardText, LinesArriveWithCrLf) {
    FMain w;
    Host& h = w;
    for (const char* text : {"a\nb\nc\nd", "a\r\nb\rc\nd"}) {
        SCOPED_TRACE(QByteArray(text).toHex().toStdString());
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
        EXPECT_EQ(h.clipboardText(), QStringLiteral("a\r\nb\r\nc\r\nd"));
        // Into memory J, then its line breaks counted.
        w.setTfxText(QStringLiteral("5 jCb 5 JL E"));
        w.interp().KepStVB_Click();
        EXPECT_EQ(w.state().TmpReg[0], 3);
    }
}
