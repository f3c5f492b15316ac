#pragma once
// The clipboard's pictures through the application clipboard of Qt GUI.
#include <QImage>
#include <optional>

namespace morva::clipboard {

bool hasText();
std::optional<QImage> image();
bool setImage(const QImage& image);

} // namespace morva::clipboard
