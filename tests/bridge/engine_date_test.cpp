// The date command in the fast engine: the engine hands "$" back as
// request 70 and continues with the value in X.
#include "engine_runner.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::EngineRunner;
using morva::test::kepPath;

TEST(EngineDate, Request70DeliversTheFieldsOfTheCalendar) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    EngineRunner r;
    r.host.now = QDateTime(QDate(2023, 12, 24), QTime(9, 30, 15));   // a Sunday
    const QStringList out = r.f12(QStringLiteral("$Y' $M' $D' $W' $h' $m' $s' 2+$D="));
    ASSERT_NE(r.wb->ErrStop, 10000) << r.wb->TxtM[0].toStdString();
    EXPECT_EQ(out, (QStringList{QStringLiteral(" 2023"), QStringLiteral(" 12"), QStringLiteral(" 24"),
                                QStringLiteral(" 1"), QStringLiteral(" 9"), QStringLiteral(" 30"),
                                QStringLiteral(" 15"), QStringLiteral(" 26")}));

    EngineRunner bad;
    bad.f12(QStringLiteral("1 $q"));
    ASSERT_EQ(bad.wb->ErrStop, 10000);
    EXPECT_TRUE(bad.wb->TxtM[0].startsWith(QStringLiteral(" $_"))) << bad.wb->TxtM[0].toStdString();
    EXPECT_EQ(bad.wb->ErrPos, 4);
}
