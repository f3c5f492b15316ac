#include "graphics/picturebox.h"
#include "graphics/color.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace morva {

QString mapFontFamily(const QString& name) {
    // Windows font names in settings and programs map to the installed
    // Japanese fonts of the same style.
    const bool gothic = name.contains(QStringLiteral("ゴシック")) ||
                        name.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive);
    const bool mincho = name.contains(QStringLiteral("明朝")) ||
                        name.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive);
    if (gothic) return QStringLiteral("IPAGothic");
    if (mincho) return QStringLiteral("IPAMincho");
    return name;
}

PictureBox::PictureBox(int w, int h) : img_(w, h, QImage::Format_RGB32) {
    setFont(QStringLiteral("ＭＳ 明朝"), 12);
    img_.fill(toQColor(back_));
}

void PictureBox::resize(int w, int h) {
    if (w <= 0 || h <= 0 || (w == img_.width() && h == img_.height())) return;
    QImage n(w, h, QImage::Format_RGB32);
    n.fill(toQColor(back_));
    QPainter p(&n);
    p.drawImage(0, 0, img_);
    p.end();
    img_ = n;
    if (onChanged) onChanged();
}

void PictureBox::setScale(double left, double top, double width, double height) {
    sl_ = left; st_ = top; sw_ = width; sh_ = height;
}

void PictureBox::setBackColor(uint32_t bgr) {
    back_ = bgr;
    clear();
}

void PictureBox::setFont(const QString& family, int pointSize) {
    font_ = QFont(mapFontFamily(family));
    font_.setPointSize(pointSize > 0 ? pointSize : 12);
}

QPointF PictureBox::toPx(double x, double y) const {
    return QPointF((x - sl_) * img_.width() / sw_, (y - st_) * img_.height() / sh_);
}

double PictureBox::textHeight(const QString&) const {
    QFontMetricsF fm(font_, &img_);
    return fm.height() * sh_ / img_.height();
}

void PictureBox::print(const QString& text) {
    QPainter p(&img_);
    p.setFont(font_);
    p.setPen(toQColor(foreColor));
    QFontMetricsF fm(font_, &img_);
    const double lineH = fm.height() * sh_ / img_.height();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) currentX = sl_;
        const QString& line = lines[i];
        if (!line.isEmpty()) {
            QPointF at = toPx(currentX, currentY);
            p.drawText(QPointF(at.x(), at.y() + fm.ascent()), line);
        }
        // A trailing CR LF moves the point down but prints no line of its own.
        if (onPrintLine && !(i == lines.size() - 1 && line.isEmpty() && i > 0))
            onPrintLine(line);
        currentY += lineH;
    }
    currentX = sl_;
    p.end();
    if (onChanged) onChanged();
}

void PictureBox::clear() {
    img_.fill(toQColor(back_));
    currentX = sl_;
    currentY = st_;
    if (onChanged) onChanged();
}

} // namespace morva
