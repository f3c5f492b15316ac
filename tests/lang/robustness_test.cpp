// Arbitrary programs never crash, hang or leave a value that is no number.
#include "support/runner.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

using namespace morva;

TEST(Robustness, RandomProgramsEndCleanly) {
    std::mt19937 g(12345);
    // Every command family that runs headless without touching files.
    const std::u16string alpha =
        u"0123456789.+-*/=()[]NnMmXxGCLZzR:;_,EghsctalepIFQq^>!|~DdrABbJ `'\"\r\nあ";
    for (int i = 0; i < 5000; ++i) {
        std::u16string p;
        const int len = 1 + int(g() % 40);
        for (int k = 0; k < len; ++k) p += alpha[g() % alpha.size()];
        SCOPED_TRACE(QString::fromStdU16String(p).toStdString());
        test::Runner r;
        int yields = 0;
        // Endless loops are stopped from the keyboard, as a user would.
        r.host.onYield = [&] { if (++yields == 3) r.in.ProgramOff(); };
        r.run(QString::fromStdU16String(p), false);
        for (int h = 0; h < 3 && r.wb->PgON == 1 && r.wb->HLTON != Halt::None; ++h) r.in.KepStVB_Click();
        ASSERT_TRUE(r.wb->PgON == 0 || r.wb->HLTON != Halt::None);
        ASSERT_TRUE(std::isfinite(r.X()) && std::isfinite(r.Y()) && std::isfinite(r.wb->S()));
    }
}
