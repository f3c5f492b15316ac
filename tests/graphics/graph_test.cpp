// Graph commands checked on the pixels of the picture box (800 × 400).
#include "base/color.h"
#include "graphics/graph.h"
#include "support/runner.h"

#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using morva::test::Runner;
using namespace morva;

namespace {

QColor px(const Runner& r, int x, int y) { return r.wb->pic.image().pixelColor(x, y); }
const QColor kBack = toQColor(0x8F8F8F);
const QColor kAxis = toQColor(0xD0D0D0);
const QColor kGraph = toQColor(0xFF0000);   // blue, the default graph colour

} // namespace

TEST(Graph, AxesStandWhereTheScalePutsThem) {
    Runner r;
    // Axis lengths 0 become 1 and 1: x spans ±4, y ±2, 100 pixels a unit.
    r.run("0 gLx gSL gE E");
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.wb->GrfCell[4], 1);
    EXPECT_EQ(r.wb->GrfCell[5], 1);
    EXPECT_EQ(px(r, 100, 200), kAxis);    // x axis
    EXPECT_EQ(px(r, 791, 200), kAxis);    // to 98 % of the half range
    EXPECT_EQ(px(r, 795, 200), kBack);
    EXPECT_EQ(px(r, 400, 50), kAxis);     // y axis
    EXPECT_EQ(px(r, 400, 350), kAxis);
    EXPECT_EQ(px(r, 300, 195), kAxis);    // tick at x = -1
    EXPECT_EQ(px(r, 300, 190), kBack);    // shorter than 1/15 of the y length
    EXPECT_EQ(px(r, 397, 100), kAxis);    // tick at y = 1
    EXPECT_EQ(px(r, 100, 100), kBack);
    EXPECT_EQ(r.lbl(Lbl2), "X = 1   Y = 1");

    // The axis colour comes from gLc (255 is red in 0x00BBGGRR).
    Runner red;
    red.run("255 gLc gSL gE E");
    EXPECT_EQ(px(red, 100, 200), QColor(255, 0, 0));
}

TEST(Graph, AxisLengthsSetTheScale) {
    Runner r;
    // Lengths 2 and 1: x = 2 lies as far from the origin as y = 1.
    r.run("2 gLx 1 gLy gS 2 gx 0 gy gP 0 gx 1 gy gP gE E");
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(px(r, 500, 200), kGraph);
    EXPECT_EQ(px(r, 400, 100), kGraph);
}

TEST(Graph, PointsAreClippedAt98PercentOfTheHalfRange) {
    Runner r;
    r.run("1 gLx 1 gLy gS 3.915 gx 0 gy gP 3.925 gx gP -3.915 gx gP "
          "0 gx 1.955 gy gP 1.965 gy gP gE E");
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(px(r, 791, 200), kGraph);   // 3.915 <= 3.92
    EXPECT_EQ(px(r, 792, 200), kBack);    // 3.925 skipped, no error
    EXPECT_EQ(px(r, 8, 200), kGraph);
    EXPECT_EQ(px(r, 400, 4), kGraph);     // 1.955 <= 1.96
    EXPECT_EQ(px(r, 400, 3), kBack);
}

TEST(Graph, ThreeDimensionalPointsAreRotated) {
    struct Case { const char* angles; QPoint at; };
    // (0.505, 1.505, 1.005): without rotation at screen (y, -z); about Z by 90
    // degrees y takes the place of -x, so the screen shows (x, -z).
    const Case cases[] = {{"0 gRx 0 gRy 0 gRz", {550, 99}}, {"0 gRx 0 gRy 90 gRz", {450, 99}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angles);
        Runner r;
        r.run(QString::fromLatin1(c.angles) +
              QStringLiteral(" 1 gLx 1 gLy 1 gLz gs 0.505 gx 1.505 gy 1.005 gz gp gE E"));
        ASSERT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(px(r, c.at.x(), c.at.y()), kGraph);
        EXPECT_EQ(px(r, 450, 49), kBack);   // not the plain (x, -y)
    }
    // gp has no range test: far points are skipped by the box only.
    Runner far;
    far.run("gs 1E6 gy gp gE E");
    EXPECT_FALSE(far.failed());
}

TEST(Graph, ThreeDimensionalAxesWithoutRotation) {
    Runner r;
    r.run("0 gRx 0 gRy 0 gRz 1 gLx 1 gLy 1 gLz gsL gE E");
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(px(r, 550, 200), kAxis);   // Y axis to twice its end, to the right
    EXPECT_EQ(px(r, 400, 60), kAxis);    // Z axis upwards
    EXPECT_EQ(px(r, 300, 200), kBack);   // X points into the screen
}

TEST(Graph, ColoursAndTheirLimits) {
    struct Case { const char* program; int cell; double value; const char* error; };
    const Case cases[] = {
        {"-255.0004 gc", 0, 255, nullptr},
        {"16777215 gc", 0, 16777215, nullptr},
        {"16777216 gc", 0, 0, " 16M色(0～FFFF) "},
        {"16777215.9996 gc", 0, 0, " 16M色(0～FFFF) "},
        {"12 gC", 0, 0x0000FF, nullptr},
        {"16 gC", 0, 0, " 16色(0～15) "},
        {"-65280 gLc", 10, 65280, nullptr},
        {"3 gLC", 10, 0x808000, nullptr},
        {"16777216 gLc", 10, 0, " 16M色(0～FFFF) "},
        {"20 gLC", 10, 0, " 16色(0～15) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        if (c.error) {
            ASSERT_TRUE(r.failed());
            EXPECT_EQ(r.printed.value(0).toStdString(), c.error);
        } else {
            ASSERT_FALSE(r.failed()) << r.out();
            EXPECT_EQ(r.wb->GrfCell[size_t(c.cell)], c.value);
        }
    }
}

TEST(Graph, CellsRegistersAndLift) {
    Runner r;
    r.run("2 gx 3 gy 4 gz 5 gRx 6 gRy 7 gRz -8 gLx 9 gLy 10 gLz 1 gY");
    ASSERT_FALSE(r.failed()) << r.out();
    const auto& g = r.wb->GrfCell;
    EXPECT_EQ(g[1], 2); EXPECT_EQ(g[2], 3); EXPECT_EQ(g[3], 4);
    EXPECT_EQ(g[7], 5); EXPECT_EQ(g[8], 6); EXPECT_EQ(g[9], 7);
    EXPECT_EQ(g[4], 8);   // never negative
    EXPECT_EQ(g[5], 9); EXPECT_EQ(g[6], 10);
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.Y(), 1);
    r.run("gLX gRZ gZ E");
    EXPECT_EQ(r.X(), 4);
    EXPECT_EQ(r.Y(), 7);
}

TEST(Graph, Errors) {
    struct Case { const char* program; const char* message; int pos; };
    const Case cases[] = {
        {"1 gS 2", " gE がない", 3},
        {"1 gE", " gS がない", 3},
        {"gk", " g_ ", 2},
        {"gRk", " gR_ ", 3},
        {"gLk", " gL_ ", 3},
        {"g", " g_ ", 1},
        {"22001 gJ", " JX  22000 < X", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        ASSERT_TRUE(r.failed());
        ASSERT_GE(r.printed.size(), 2);
        EXPECT_EQ(r.printed[0].toStdString(), c.message);
        EXPECT_EQ(r.printed[1].toStdString(), "ErPt=" + std::to_string(c.pos) + "  [EXE]");
    }
    // The "gE" may be spelled in any case, even inside a comment.
    Runner r;
    r.run("gS E ;ge");
    EXPECT_FALSE(r.failed()) << r.out();
    // An error inside a graph leaves no graph open for the next run.
    r.run("gS k gE");
    r.run("gE");
    EXPECT_TRUE(r.failed());
}

TEST(Graph, JTextIsPrintedAtThePoint) {
    Runner r;
    r.wb->rc.JMmry[3] = QStringLiteral("WWWW");
    r.run("1 gLx 1 gLy gS -2 gx 1 gy 3 gJ gE E");
    ASSERT_FALSE(r.failed()) << r.out();
    const QImage& img = r.wb->pic.image();
    int ink = 0;
    for (int y = 100; y < 125; ++y)
        for (int x = 200; x < 260; ++x) ink += img.pixelColor(x, y) != kBack;
    EXPECT_GT(ink, 20);
}

TEST(Graph, EndOfGraphSwitchesThePositionDisplayOn) {
    Runner r;
    r.run("1 gLx 1 gLy gS gE E");
    EXPECT_EQ(r.wb->gr.GrfPtSw, 2);
    graph::pointerMove(r.in, QPointF(500, 100));
    EXPECT_EQ(r.lbl(Lbl3), "1   1");
    // Near the axes the display shows 0.
    graph::pointerMove(r.in, QPointF(401, 199));
    EXPECT_EQ(r.lbl(Lbl3), "0   0");
    graph::shiftClick(r.in);
    EXPECT_EQ(r.wb->gr.GrfPtSw, 0);
    EXPECT_TRUE(r.wb->pic.printScale());
}

TEST(Graph, MinimisedBoxKeepsAFiniteScale) {
    Runner r;
    r.wb->pic = PictureBox(800, 0);
    r.run("gSL 1 gx gP gE E");
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_TRUE(std::isfinite(r.wb->pic.scaleWidth()));
    EXPECT_EQ(r.wb->pic.scaleWidth(), 8);
}

TEST(Graph, DemonstrationCurves) {
    Runner r;
    r.run("E");   // the run reset sets the axis colour
    graph::demoCurve(r.in, false);
    // sin x at x = pi/2: scale 16 × 4, 50 pixels per x unit.
    EXPECT_EQ(px(r, 478, 100), toQColor(0x00FFFF));
    EXPECT_EQ(px(r, 250, 200), kAxis);
    EXPECT_NE(r.lbl(Lbl3).find("[Sec]"), std::string::npos);
    EXPECT_EQ(r.wb->gr.GrfPtSw, 2);
    graph::demoCurve(r.in, true);
    EXPECT_EQ(px(r, 400, 100), toQColor(0xFFFF00));   // cos 0 = 1
}

TEST(Graph, MenuLineWidthsAndInitialisation) {
    Runner r;
    graph::lineWidthsEntered(r.in, QStringLiteral("-3.5,5000"));
    EXPECT_EQ(r.wb->set.PXYSz, 4);
    EXPECT_EQ(r.wb->set.PGrSz, 1000);
    EXPECT_EQ(r.lbl(Lbl2), "PXYSz = 4 ,  PGrSz = 1000");
    graph::lineWidthsEntered(r.in, QStringLiteral("0"));
    EXPECT_EQ(r.wb->set.PXYSz, 1);
    EXPECT_EQ(r.wb->set.PGrSz, 1);

    // Wide axis lines: 5 pixels across.
    r.wb->set.PXYSz = 5;
    r.run("gSL gE E");
    for (int y = 198; y <= 202; ++y) EXPECT_EQ(px(r, 150, y), kAxis) << y;
    EXPECT_EQ(px(r, 150, 195), kBack);
    EXPECT_EQ(px(r, 150, 205), kBack);

    r.wb->set.PBClr = 0x0000FF;
    graph::PctrINITr(r.in);
    EXPECT_EQ(px(r, 100, 200), toQColor(0x8F8F8F));   // back to the initial values
    EXPECT_EQ(r.lbl(Lbl2), "PctrBx(XY軸色, 背景色, フォント)を初期化");
    EXPECT_EQ(r.lbl(Lbl4), "  PFnSz=12  PFClr=FF0000");
}

TEST(Graph, BatchPngShowsThePlot) {
    QTemporaryDir dir;
    const QString prog = dir.filePath(QStringLiteral("p.txt"));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QFile f(prog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("255 gLc 1 gLx 1 gLy gSL 65280 gc 2 gx 1 gy gP -2 gx -1 gy gP gE E");
    f.close();
    QProcess p;
    p.start(QStringLiteral(MORVA_BIN), {QStringLiteral("--batch"), QStringLiteral("--png"), png, prog});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), QSize(800, 400));
    EXPECT_EQ(img.pixelColor(100, 200), QColor(255, 0, 0));   // x axis
    EXPECT_EQ(img.pixelColor(400, 300), QColor(255, 0, 0));   // y axis
    EXPECT_EQ(img.pixelColor(600, 100), QColor(0, 255, 0));   // (2, 1)
    EXPECT_EQ(img.pixelColor(200, 300), QColor(0, 255, 0));   // (-2, -1)
    EXPECT_EQ(img.pixelColor(600, 300), kBack);
}

TEST(Graph, PositionDisplayDuringARunAndClicks) {
    Runner r;
    r.run("1 gLx 1 gLy gS gE E");
    // While a run is on, moves show raw values and leave the run's scale.
    r.wb->PgON = 1;
    r.wb->pic.setPrintScale();
    graph::pointerMove(r.in, QPointF(401, 199));
    EXPECT_NE(r.lbl(Lbl3), "0   0");
    EXPECT_TRUE(r.wb->pic.printScale());
    // Menus wait for the end of the run.
    graph::PctrBkColor(r.in);
    EXPECT_EQ(r.lbl(Lbl2), "プログラムの終了が必要");
    r.wb->PgON = 0;

    graph::leftClick(r.in, QPointF(500, 100), false);
    EXPECT_EQ(r.lbl(Lbl2), "X = 1  Y = 1    ポインタ移動量 = 10");
    EXPECT_EQ(r.lbl(Lbl4), "1  1    ピクチャー⊿ = 10  倍率 = 1");
    // Ctrl: a circle in the axis colour around the point.
    graph::leftClick(r.in, QPointF(600, 300), true);
    // Radius: scale width / 500 × 2, 3.2 pixels; left of the printed value.
    int ring = 0, beyond = 0;
    for (int y = 290; y <= 310; ++y) {
        for (int x = 594; x < 600; ++x) ring += px(r, x, y) == kAxis;
        beyond += px(r, 590, y) != kBack;
    }
    EXPECT_GT(ring, 2);
    EXPECT_EQ(beyond, 0);

    graph::GrfXYSet(r.in);
    graph::txyzChanged(r.in, 0, QStringLiteral("  -2abc"));
    EXPECT_EQ(r.wb->GrfCell[4], 2);
    EXPECT_EQ(r.lbl(Lbl2), "X = 2   Y = 1");
    graph::settingsReset(r.in);
    EXPECT_EQ(r.wb->gr.GrfPSwTxt, 0);
    EXPECT_EQ(r.wb->gr.TXYZ[0], QStringLiteral("1"));
}

TEST(Graph, BackgroundAndAxisColourDialogs) {
    Runner r;
    r.host.colorAnswers.push_back(0x0000FFu);
    r.host.colorAnswers.push_back(0x00FF00u);
    graph::PctrBkColor(r.in);
    EXPECT_EQ(r.wb->set.PBClr, 0x0000FFu);
    EXPECT_EQ(r.wb->set.PLClr, 0x00FF00u);
    EXPECT_EQ(px(r, 10, 10), QColor(255, 0, 0));
    EXPECT_EQ(r.lbl(Lbl4), "  PFnSz=12  PBClr=FF  PLClr=FF00");
    EXPECT_FALSE(r.wb->BusySw);
    graph::PctrBkColor(r.in);   // Cancel
    EXPECT_EQ(r.wb->ErrStop, 32755);
    EXPECT_FALSE(r.wb->BusySw);
}

TEST(Graph, FontNamesMapToInstalledJapaneseFonts) {
    struct Case { const char* name; const char* family; };
    const Case cases[] = {{"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐ明朝", "IPAPMincho"},
                          {"ＭＳ ゴシック", "IPAGothic"}, {"MS PGothic", "IPAPGothic"},
                          {"DejaVu Sans", "DejaVu Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapFontFamily(QString::fromUtf8(c.name)).toStdString(), c.family);
    }
    PictureBox box;
    box.setFont(QStringLiteral("ＭＳ 明朝"), 9.75);
    EXPECT_EQ(QFontInfo(box.font()).family(), QStringLiteral("IPAMincho"));
}
