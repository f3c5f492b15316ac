/*
 * Moves pictures between QImage and the application clipboard, reporting a missing clipboard or
 * unusable content as an empty or false result.
 */
#include "app/clipboard_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace morva::clipboard {

bool hasText() {
    const QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    return m && m->hasText();
}

std::optional<QImage> image() {
    const QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    if (!m || !m->hasImage()) return std::nullopt;
    QImage img = qvariant_cast<QImage>(m->imageData());
    // Image data may be announced yet fail to convert, so the result is tested again.
    if (img.isNull()) return std::nullopt;
    return img;
}

bool setImage(const QImage& image) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c || image.isNull()) return false;
    c->clear();
    c->setImage(image);
    return true;
}

} // namespace morva::clipboard
