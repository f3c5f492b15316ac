// The print format MDtRc is parsed when the settings are loaded.
#include "lang/iniops.h"
#include "text/text_support.h"
#include "base/cp932.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

// Loads a small KEP.INI with one MDtRc line per case and checks either the eight fields it is
// split into or the report it fails with. A case with an empty report must load, and it ends at
// the continue; the others must fail, with the report text in TxtM[0] and the error's kind and
// procedure name set. A new TextBench per case keeps fields and errors from carrying over to the
// next line.
TEST(IniLoad, ParsesThePrintFormat) {
    struct Case {
        const char* line;
        const char* report;   // empty: loaded
    };
    const Case cases[] = {
        {"MDtRc=N,CC,40,12,LZ,#L,5,T+", ""},
        {"MDtRc=N,0,80", "MDtRc コンマ(,) がない 3"},
        {"MDtRc=N,0,80,D,RS,L,0,X", "MDtRc の設定が正しくない 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TextBench b;
        IniOps ini(b.in, b.ops);
        ini.iniPath = b.write(QStringLiteral("KEP.INI"),
                              cp932::encode(QStringLiteral("[Main]\r\n") + QString::fromUtf8(c.line) +
                                            QStringLiteral("\r\n[Comment]\r\n"))
                                  .bytes);
        const bool ok = ini.INILoad();
        if (!*c.report) {
            ASSERT_TRUE(ok) << b.wb->TxtM[0].toStdString();
            const MDtFormat& f = b.wb->rc.mdt;
            EXPECT_EQ(f.label, QStringLiteral("N"));
            EXPECT_EQ(f.value, QStringLiteral("CC"));
            EXPECT_EQ(f.lineLen, 40);
            EXPECT_EQ(f.itemWidth, 12);
            EXPECT_EQ(f.align, QStringLiteral("LZ"));
            EXPECT_EQ(f.lineMode, QStringLiteral("#L"));
            EXPECT_EQ(f.firstLen, 5);
            EXPECT_EQ(f.dest, QStringLiteral("T+"));
            continue;
        }
        EXPECT_FALSE(ok);
        // The number in the report differs by failure: a line with three fields gives 3, a bad
        // eighth field (X) gives 8.
        EXPECT_TRUE(b.wb->TxtM[0].contains(QString::fromUtf8(c.report))) << b.wb->TxtM[0].toStdString();
        EXPECT_EQ(b.wb->ErrKind, QStringLiteral("ErMsgNPg"));
        EXPECT_EQ(b.wb->ErrProcRpt, QStringLiteral("MDtRcTr"));
    }
}
