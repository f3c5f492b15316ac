#pragma once
// The clipboard's pictures through the application clipboard of Qt GUI;
// the window adds media playback (app/media_host).
#include "graphics/state_graph.h"

namespace morva {

class QtPictureHost : public PictureHost {
public:
    bool clipboardHasText() const override;
    std::optional<QImage> clipboardImage() const override;
    bool setClipboardImage(const QImage& image) override;
};

} // namespace morva
