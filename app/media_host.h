#pragma once
// Built-in media playback for the binary memories' internal display: sound
// through Qt Multimedia, video in a window of its own.
#include "graphics/qt_picture_host.h"

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace morva {

class QtMediaHost : public QtPictureHost {
public:
    QtMediaHost();
    ~QtMediaHost() override;
    bool playMedia(const QString& path, QString* why) override;

    // A playback failure found after playMedia returned (bad file, codec).
    std::function<void(const QString&)> onError;
    QMediaPlayer* player() const { return player_.get(); }

private:
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QVideoWidget> video_;
};

} // namespace morva
