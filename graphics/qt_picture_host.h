#pragma once
// The clipboard's pictures through the application clipboard of Qt GUI.
// Media playback stays unavailable here (no Qt Multimedia in the build).
#include "graphics/state_graph.h"

namespace morva {

class QtPictureHost : public PictureHost {
public:
    bool clipboardHasText() const override;
    std::optional<QImage> clipboardImage() const override;
    bool setClipboardImage(const QImage& image) override;
};

} // namespace morva
