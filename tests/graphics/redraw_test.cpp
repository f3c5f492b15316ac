// The picture box's redraw option: what a repaint of the window brings back,
// what a clear leaves, and what saving, the clipboard and the memories take.
#include "lang/iniops.h"
#include "lang/picture_memory.h"
#include "base/color.h"
#include "base/cp932.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "text/binary_memory.h"
#include "support/runner.h"
#include "text/text_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

namespace {

constexpr uint32_t kOnColour = 0x0000FF;    // red, drawn with the option on
constexpr uint32_t kOffColour = 0x00FF00;   // green, drawn with it off

int count(const QImage& img, uint32_t bgr) {
    const QRgb c = toQColor(bgr).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == c;
    return n;
}

// 200 × 100 pixels in a scale of one unit a pixel.
void pixelScale(PictureBox& pic) {
    pic.resize(200, 100);
    pic.setScale(0, 0, 200, 100);
    pic.drawWidth = 1;
}

// A vertical stroke at x, the whole height.
void stroke(PictureBox& pic, int x, uint32_t bgr) { pic.line(x, 0, x, 99, bgr); }

// A headless box with the settings file beside it.
struct Box : TextBench {
    IniOps ini{in, ops};
    PictureBox& pic = wb->pic;
    Box() {
        pixelScale(pic);
        wb->set.TmpDr = path(QStringLiteral("tmp"));
        QDir().mkpath(wb->set.TmpDr);
        ini.iniPath = path(QStringLiteral("KEP.INI"));
    }
    void stroke(int x, uint32_t bgr) { ::stroke(pic, x, bgr); }
    void all() { pic.repaint(QRect(0, 0, 200, 100)); }
};

} // namespace

// Drawn with the option on stays through every repaint; drawn with it off
// goes where the window system repaints, and only there.
TEST(Redraw, RepaintBringsBackOnlyWhatWasKept) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Box b;
        QImage picture(40, 100, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        b.pic.setPicture(picture);
        b.stroke(50, kOnColour);
        picture::setRedraw(b.in, on);
        b.stroke(120, kOffColour);
        b.stroke(180, kOffColour);
        EXPECT_EQ(count(b.pic.image(), kOffColour), 200);   // shown until a repaint

        // The left part of the box is uncovered: the stroke at 120 is in it.
        b.pic.repaint(QRect(0, 0, 150, 100));
        EXPECT_EQ(count(b.pic.image(), kOffColour), on ? 200 : 100);
        b.all();
        EXPECT_EQ(count(b.pic.image(), kOffColour), on ? 200 : 0);
        EXPECT_EQ(count(b.pic.image(), kOnColour), 100);
        EXPECT_EQ(b.pic.image().pixel(10, 10), QColor(Qt::blue).rgb());
        EXPECT_EQ(b.pic.kept().pixel(120, 10) & 0xFFFFFF,
                  on ? toQColor(kOffColour).rgb() & 0xFFFFFF : toQColor(b.pic.backColor()).rgb() & 0xFFFFFF);
    }
}

// Saving, the clipboard and a binary memory take what the box shows: a
// drawing made with the option off until a repaint took it.
TEST(Redraw, SavedCopiedAndRecordedPictureIsWhatIsShown) {
    struct CopyHost : HeadlessHost {
        QImage copied;
        bool setClipboardImage(const QImage& i) override {
            copied = i;
            return true;
        }
    };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        QTemporaryDir dir;
        morva::test::BasicRunner<CopyHost> r;
        PictureBox& pic = r.wb->pic;
        r.wb->set.TmpDr = dir.path();
        pixelScale(pic);
        auto saved = [&] {
            const QString p = dir.filePath(QStringLiteral("saved.bmp"));
            EXPECT_TRUE(picture::saveBox(r.in, false, p));
            return count(QImage(p), kOffColour);
        };
        auto recorded = [&] {
            EXPECT_TRUE(picture::recordInto(r.in, 1, 2));
            QImage img;
            EXPECT_TRUE(img.loadFromData(r.wb->tx.bnry[2].bytes, "BMP"));
            return count(img, kOffColour);
        };
        picture::setRedraw(r.in, on);
        stroke(pic, 120, kOffColour);
        EXPECT_EQ(saved(), 100);
        EXPECT_EQ(recorded(), 100);
        pic.repaint(QRect(0, 0, 200, 100));
        EXPECT_EQ(saved(), on ? 100 : 0);
        EXPECT_EQ(recorded(), on ? 100 : 0);
        picture::copyToClipboard(r.in, false);
        EXPECT_EQ(count(r.host.copied, kOffColour), on ? 100 : 0);
    }
}

// A clear, a new background and a new picture leave nothing for a repaint to
// bring back; the picture itself is kept with the option off too.
TEST(Redraw, ClearsAndPicturesReachTheKeptImage) {
    struct Case {
        const char* what;
        void (*act)(Box&);
        bool pictureShown;
    };
    QImage picture(40, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    static QImage shared;
    shared = picture;
    for (const Case& c : std::vector<Case>{
             {"clear", [](Box& b) { b.pic.clear(); }, false},
             {"background", [](Box& b) { b.pic.setBackColor(0x404040); }, false},
             {"F9", [](Box& b) { graph::PctrBClr(b.in); }, false},
             {"picture", [](Box& b) { b.pic.setPicture(shared); }, true}}) {
        SCOPED_TRACE(c.what);
        Box b;
        b.stroke(50, kOnColour);   // drawn with the option on
        picture::setRedraw(b.in, false);
        b.stroke(120, kOffColour);
        c.act(b);
        b.stroke(150, kOffColour);
        b.all();
        EXPECT_EQ(count(b.pic.image(), kOnColour), 0);
        EXPECT_EQ(count(b.pic.image(), kOffColour), 0);
        EXPECT_EQ(b.pic.image().pixel(10, 10) == QColor(Qt::blue).rgb(), c.pictureShown);
    }
}

// Switching the option on keeps what is shown; a resize with it off keeps
// what stayed visible, and the new area holds only what was kept.
TEST(Redraw, SwitchingOnAndResizing) {
    Box on;
    picture::setRedraw(on.in, false);
    on.stroke(120, kOffColour);
    picture::setRedraw(on.in, true);
    on.all();
    EXPECT_EQ(count(on.pic.image(), kOffColour), 100);

    Box r;
    picture::setRedraw(r.in, false);
    r.stroke(120, kOffColour);
    r.pic.resize(300, 150);
    EXPECT_EQ(count(r.pic.image(), kOffColour), 100);
    EXPECT_EQ(r.pic.kept().size(), QSize(300, 150));
    r.pic.setScale(0, 0, 300, 150);
    r.pic.line(250, 0, 250, 149, kOffColour);   // in the new area
    r.pic.repaint(QRect(0, 0, 300, 150));
    EXPECT_EQ(count(r.pic.image(), kOffColour), 0);
}

// The menu items, the settings command and the settings file all set what the
// box does, not only the setting; any value but 0 is on.
TEST(Redraw, EveryWayToTheOptionReachesTheBox) {
    // Whether a stroke drawn now survives a repaint.
    auto keeps = [](Box& b) {
        pixelScale(b.pic);
        b.stroke(120, kOffColour);
        b.all();
        const bool kept = count(b.pic.image(), kOffColour) == 100;
        b.pic.clear();
        return kept;
    };
    {
        Box b;
        EXPECT_TRUE(keeps(b));
        picture::setRedraw(b.in, false);
        EXPECT_EQ(b.wb->lbl[Lbl2].toStdString(), "画像自動記録 OFF  ( PctrR = 0 )");
        EXPECT_FALSE(keeps(b));
        picture::setRedraw(b.in, true);
        EXPECT_EQ(b.wb->lbl[Lbl2].toStdString(), "画像自動記録 ON  ( PctrR = 1 )");
        EXPECT_TRUE(keeps(b));

        // The menu waits for the end of a run, but not at a code halt.
        b.wb->PgON = 1;
        b.wb->HLTON = Halt::FrmKey;
        picture::setRedraw(b.in, false);
        EXPECT_EQ(b.wb->lbl[Lbl2].toStdString(), "プログラムの終了が必要");
        EXPECT_EQ(b.wb->set.PctrR, 1);
        EXPECT_TRUE(keeps(b));
        b.wb->HLTON = Halt::VBCode;
        picture::setRedraw(b.in, false);
        EXPECT_EQ(b.wb->set.PctrR, 0);
        EXPECT_FALSE(keeps(b));
    }
    struct Command {
        const char* program;
        bool on;
    };
    for (const Command& c : std::vector<Command>{{"0 #PctrR", false}, {"0.4 #PctrR", false},
                                                 {"0.5 #PctrR", false},
                                                 {"0.6 #PctrR", true}, {"-3 #PctrR", true}}) {
        SCOPED_TRACE(c.program);
        Box b;
        b.host.edit(QString::fromLatin1(c.program));
        b.in.KepStVB_Click();
        ASSERT_EQ(b.wb->ErrStop, 0);
        EXPECT_EQ(b.wb->set.PctrR, c.on ? 1 : 0);
        EXPECT_EQ(keeps(b), c.on);
    }
    struct File {
        const char* line;
        bool on;
    };
    for (const File& f : std::vector<File>{{"PctrR=0\r\n", false}, {"PctrR=1\r\n", true},
                                           {"PctrR=2\r\n", true}, {"PctrR=-1\r\n", true},
                                           {"PctrR=\r\n", true}, {"", true}}) {
        SCOPED_TRACE(f.line);
        Box b;
        picture::setRedraw(b.in, !f.on);   // the file decides, not what was before
        b.write(QStringLiteral("KEP.INI"), QByteArray("[Main]\r\n") + f.line);
        ASSERT_TRUE(b.ini.INILoad());
        EXPECT_EQ(keeps(b), f.on);
    }
    {
        SCOPED_TRACE("the shipped settings file");
        Box b;
        picture::setRedraw(b.in, false);
        b.write(QStringLiteral("KEP.INI"),
                TextBench::bytes(QStringLiteral(MORVA_TESTDATA "/../../settings/KEP.INI")));
        ASSERT_TRUE(b.ini.INILoad()) << b.wb->lbl[Lbl2].toStdString();
        EXPECT_TRUE(keeps(b));
    }
}
