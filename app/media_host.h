#pragma once
// Built-in media playback for the binary memories' internal display: sound
// through Qt Multimedia, video in a window of its own.
#include "base/host.h"

#include <QString>
#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace morva {

class QtMediaHost {
public:
    QtMediaHost();
    ~QtMediaHost();
    // Plays a media file; false with a reason when it cannot.
    bool playMedia(const QString& path, QString* why);
    // Stops or pauses the playback; false with a reason when nothing plays.
    bool control(MediaControl c, QString* why);

    // A playback failure found after playMedia returned (bad file, codec).
    std::function<void(const QString&)> onError;
    QMediaPlayer* player() const { return player_.get(); }

private:
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QVideoWidget> video_;
};

} // namespace morva
