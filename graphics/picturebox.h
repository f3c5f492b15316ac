#pragma once
// The picture box BxPctrF as a drawing surface: a persistent QImage painted
// with QPainter in a user scale. It knows nothing of widgets, so batch mode
// and tests draw exactly what the window shows.
#include "base/fontmap.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <cstdint>

namespace morva {

class Host;

class PictureBox {
public:
    explicit PictureBox(int widthPx = 800, int heightPx = 400);

    // What the box shows now: what saving, the clipboard, the memories and
    // printing take.
    const QImage& image() const { return img_; }
    void resize(int widthPx, int heightPx);   // keeps what was drawn

    // The redraw option. On, everything drawn is kept, and the box looks the
    // same after the window has been covered, minimised or hidden. Off,
    // drawing reaches only what the box shows now: where the window system
    // repaints the box, the kept image comes back (the background, the
    // picture and what was drawn while the option was on). Switching it on
    // keeps what is shown; a clear or a new background clears both.
    void setAutoRedraw(bool on);
    bool autoRedraw() const { return redraw_; }
    const QImage& kept() const { return redraw_ ? img_ : kept_; }
    // The window system repaints an area of the box (pixels).
    void repaint(const QRect& area);

    // User scale: the box spans [left, left+width) × [top, top+height).
    void setScale(double left, double top, double width, double height);
    void setPrintScale() { setScale(0, 0, 4000, 2000); }
    double scaleLeft() const { return sl_; }
    double scaleTop() const { return st_; }
    double scaleWidth() const { return sw_; }
    double scaleHeight() const { return sh_; }
    bool printScale() const { return sl_ == 0 && st_ == 0 && sw_ == 4000 && sh_ == 2000; }

    // The pixel holding a user point, and the user point of a pixel position
    // (the pointer of the window).
    QPoint pixelOf(double x, double y) const;
    QPointF userOf(QPointF px) const;

    double currentX = 0, currentY = 0;
    uint32_t foreColor = 0xFF0000;   // 0x00BBGGRR
    void setBackColor(uint32_t bgr);
    uint32_t backColor() const { return back_; }
    void setFont(const QString& family, double pointSize);
    // 1000 bold + 100 italic + 10 underline + 1 strikeout; above 1111 none.
    void setFontStyles(int code);
    int drawWidth = 1;       // pixels, for points and lines
    const QFont& font() const { return font_; }

    // Height of a text line in user units, as the print step uses it.
    double textHeight(const QString& text = QStringLiteral("A")) const;
    // Prints text at the current point; CR LF starts a new line at the left
    // edge; afterwards the current point is at the start of the next line.
    void print(const QString& text);
    // Prints without a line break: the current point moves to the text's end.
    void printInline(const QString& text);
    void clear();   // the drawing goes; the picture (if any) shows again

    // Points, lines and circles in the user scale with the draw width. A line
    // leaves the current point at its end, a point at itself.
    void pset(double x, double y, uint32_t bgr);
    void line(double x1, double y1, double x2, double y2, uint32_t bgr);
    void circle(double x, double y, double r, uint32_t bgr);

    // The box's picture: shown at the top left under the drawing; clear()
    // keeps it, removePicture() takes it away.
    void setPicture(const QImage& picture);
    void removePicture();
    const QImage& picture() const { return picture_; }
    // Paints part of an image, scaled, at a pixel position of the drawing.
    void paintImage(const QRect& target, const QImage& src, const QRect& source);

    // The host hears of each printed text line and of every change of the
    // image (the window repaints, batch mode echoes the lines).
    void setHost(Host* host) { host_ = host; }

private:
    QPointF toPx(double x, double y) const;
    QPen pen(uint32_t bgr) const;
    Host* host_ = nullptr;
    QImage img_, picture_;
    bool redraw_ = true;
    QImage kept_;   // with the option off: what a repaint shows
    QFont font_;
    uint32_t back_ = 0x8F8F8F;
    double sl_ = 0, st_ = 0, sw_ = 4000, sh_ = 2000;
};

} // namespace morva
