/*
 * Draws points, lines, circles, text and images into one in-memory image, img_, and tells the
 * host, if there is one, that it changed. The drawing methods take user coordinates, which toPx
 * maps to pixels by the scale and the current image size; paintImage takes pixels directly.
 * clear() lays down the background and the picture and sends the current point to the top left.
 * With the redraw option off, kept_ is a second image that repaint() copies back over img_.
 */
#include "graphics/picturebox.h"
#include "base/color.h"
#include "base/host.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace morva {

PictureBox::PictureBox(int w, int h) : img_(w, h, QImage::Format_RGB32) {
    setFont(QStringLiteral("ＭＳ 明朝"), 12);
    img_.fill(toQColor(back_));
}

namespace {
// The image at a new size: what fits stays, the new area is background.
QImage resized(const QImage& img, int w, int h, QColor back) {
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(back);
    QPainter p(&n);
    p.drawImage(0, 0, img);
    p.end();
    return n;
}
} // namespace

// The scale is left alone, so a user point lands on another pixel afterwards: x = 1000 of 4000 is
// pixel 200 at 800 wide and 100 at 400.
void PictureBox::resize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == img_.width() && h == img_.height())) return;
    // Only the new area is painted afresh, so what stayed visible stays.
    img_ = resized(img_, w, h, toQColor(back_));
    // repaint() uses one rectangle for both images, so kept_ must follow img_ in size.
    if (!redraw_) kept_ = resized(kept_, w, h, toQColor(back_));
    if (host_) host_->pictureChanged();
}

void PictureBox::setAutoRedraw(bool on) {
    // Without this, a second switch-off would replace kept_ by what had been drawn since the
    // first.
    if (on == redraw_) return;
    redraw_ = on;
    // Shared until the first drawing with the option off.
    kept_ = on ? QImage() : img_;
}

void PictureBox::repaint(const QRect& area) {
    if (redraw_) return;
    const QRect r = area & img_.rect();
    // Nothing drawn since the option went off: the two are still one image.
    if (r.isEmpty() || img_.cacheKey() == kept_.cacheKey()) return;
    QPainter p(&img_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), kept_, r);
    p.end();
    if (host_) host_->pictureChanged();
}

void PictureBox::setScale(double left, double top, double width, double height) {
    sl_ = left; st_ = top; sw_ = width; sh_ = height;
}

void PictureBox::setBackColor(uint32_t bgr) {
    back_ = bgr;
    clear();
}

// The fresh QFont drops bold, italic, underline and strikeout, so setFontStyles has to be called
// after this. A size of zero or less becomes 12.
void PictureBox::setFont(const QString& family, double pointSize) {
    font_ = QFont(mapFontFamily(family));
    font_.setPointSizeF(pointSize > 0 ? pointSize : 12);
}

// Each decimal digit is a switch that is on just when it is 1: 1010 gives bold and underline, 200
// gives nothing. The sign is ignored.
void PictureBox::setFontStyles(int code) {
    code = std::abs(code);
    if (code > 1111) code = 0;
    font_.setBold(code / 1000 % 10 == 1);
    font_.setItalic(code / 100 % 10 == 1);
    font_.setUnderline(code / 10 % 10 == 1);
    font_.setStrikeOut(code % 10 == 1);
}

// A 4000 by 2000 scale on 800 by 400 pixels turns (1000, 500) into (200, 100). A negative height
// makes y grow upward. A zero width or height would divide by zero, so the origin is returned.
QPointF PictureBox::toPx(double x, double y) const {
    if (sw_ == 0 || sh_ == 0) return QPointF(0, 0);
    return QPointF((x - sl_) * img_.width() / sw_, (y - st_) * img_.height() / sh_);
}

// Rounds down, not toward zero: -0.5 becomes -1 and stays outside the box instead of falling into
// pixel 0.
QPoint PictureBox::pixelOf(double x, double y) const {
    const QPointF p = toPx(x, y);
    // Far outside points stay far outside without overflowing an int.
    auto clampPx = [](double v) { return int(std::floor(std::clamp(v, -1e8, 1e8))); };
    return QPoint(clampPx(p.x()), clampPx(p.y()));
}

QPointF PictureBox::userOf(QPointF px) const {
    const double w = img_.width() > 0 ? img_.width() : 1, h = img_.height() > 0 ? img_.height() : 1;
    return QPointF(sl_ + px.x() * sw_ / w, st_ + px.y() * sh_ / h);
}

QPen PictureBox::pen(uint32_t bgr) const {
    QPen p(toQColor(bgr));
    p.setWidth(std::max(drawWidth, 1));
    p.setCapStyle(drawWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
    return p;
}

void PictureBox::pset(double x, double y, uint32_t bgr) {
    const QPoint at = pixelOf(x, y);
    currentX = x;
    currentY = y;
    if (drawWidth <= 1) {
        if (img_.rect().contains(at)) img_.setPixel(at, toQColor(bgr).rgb());
    } else if (!img_.isNull()) {
        // The end of this block closes the painter before the host is told. The 0.5 centres the
        // dot on the pixel's middle.
        QPainter p(&img_);
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(bgr));
        const double r = drawWidth / 2.0;
        p.drawEllipse(QPointF(at.x() + 0.5, at.y() + 0.5), r, r);
    }
    if (host_) host_->pictureChanged();
}

// Unlike pset, a box without pixels returns before the current point moves.
void PictureBox::line(double x1, double y1, double x2, double y2, uint32_t bgr) {
    if (img_.isNull()) return;   // a box without pixels
    QPainter p(&img_);
    p.setPen(pen(bgr));
    p.drawLine(pixelOf(x1, y1), pixelOf(x2, y2));
    p.end();
    currentX = x2;
    currentY = y2;
    if (host_) host_->pictureChanged();
}

// Stays round even if the axes are scaled differently: r = 500 in a width of 4000 on 800 pixels is
// 100 pixels both ways.
void PictureBox::circle(double x, double y, double r, uint32_t bgr) {
    if (img_.isNull()) return;   // a box without pixels
    QPainter p(&img_);
    p.setPen(pen(bgr));
    p.setBrush(Qt::NoBrush);
    const QPoint c = pixelOf(x, y);
    // The radius is measured along the horizontal axis of the scale.
    const double rpx = sw_ != 0 ? std::fabs(r * img_.width() / sw_) : 0;
    p.drawEllipse(QPointF(c), rpx, rpx);
    p.end();
    currentX = x;
    currentY = y;
    if (host_) host_->pictureChanged();
}

void PictureBox::printInline(const QString& text) {
    if (img_.isNull()) return;
    QPainter p(&img_);
    p.setFont(font_);
    p.setPen(toQColor(foreColor));
    QFontMetricsF fm(font_, &img_);
    const QPointF at = toPx(currentX, currentY);
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    p.end();
    // The pixel advance goes back into user units: 60 pixels of 800 in a width of 4000 are 300.
    if (img_.width() > 0) currentX += fm.horizontalAdvance(text) * sw_ / img_.width();
    if (host_) host_->pictureChanged();
}

void PictureBox::setPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    clear();
}

void PictureBox::removePicture() {
    picture_ = QImage();
    clear();
}

void PictureBox::paintImage(const QRect& target, const QImage& src, const QRect& source) {
    if (img_.isNull()) return;   // a box without pixels
    QPainter p(&img_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, src, source);
    p.end();
    if (host_) host_->pictureChanged();
}

double PictureBox::textHeight(const QString&) const {
    QFontMetricsF fm(font_, &img_);
    return img_.height() > 0 ? fm.height() * sh_ / img_.height() : 0;
}

void PictureBox::print(const QString& text) {
    // A box without pixels still echoes its lines.
    QPainter p;
    if (!img_.isNull()) {
        p.begin(&img_);
        p.setFont(font_);
        p.setPen(toQColor(foreColor));
    }
    QFontMetricsF fm(font_, &img_);
    // Takes the sign of sh_, so adding it moves down the box even when the user axis points up.
    const double lineH = img_.height() > 0 ? fm.height() * sh_ / img_.height() : 0;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Empty text still splits into one empty line, which is echoed and moves the point down. "A"
    // with a trailing CR LF echoes one line but moves down two.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) currentX = sl_;
        const QString& line = lines[i];
        if (!line.isEmpty() && p.isActive()) {
            QPointF at = toPx(currentX, currentY);
            p.drawText(QPointF(at.x(), at.y() + fm.ascent()), line);
        }
        // A trailing CR LF moves the point down but prints no line of its own.
        if (host_ && !(i == lines.size() - 1 && line.isEmpty() && i > 0))
            host_->linePrinted(line);
        currentY += lineH;
    }
    currentX = sl_;
    if (p.isActive()) p.end();
    if (host_) host_->pictureChanged();
}

void PictureBox::clear() {
    img_.fill(toQColor(back_));
    if (!picture_.isNull()) {
        QPainter p(&img_);
        p.drawImage(0, 0, picture_);
    }
    // Sharing the image again makes repaint() do nothing until the next drawing.
    if (!redraw_) kept_ = img_;
    currentX = sl_;
    currentY = st_;
    if (host_) host_->pictureChanged();
}

} // namespace morva
