#pragma once
// A status label that never cuts its text blindly: a text wider than the
// label is shown shortened with "…", in the middle when it holds a path (so
// the start of the message and the file name stay), else at the end.
// text() keeps the whole text; the window puts it in the tooltip too.
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace morva {

class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;

    QString shownText() const {
        const QString t = text();
        const int width = contentsRect().width();
        const QFontMetrics fm = fontMetrics();
        if (fm.horizontalAdvance(t) <= width) return t;
        const bool path = t.contains(QChar('/')) || t.contains(QChar('\\'));
        return fm.elidedText(t, path ? Qt::ElideMiddle : Qt::ElideRight, width);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              palette(), isEnabled(), shownText(), foregroundRole());
    }
};

} // namespace morva
