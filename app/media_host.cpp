/*
 * Plays one media file at a time through a single player that is created on first use and then
 * reused. playMedia() picks the output by file suffix and starts playback; control() acts on the
 * source it has set. Failures known at once go to why, later ones to onError.
 */
#include "app/media_host.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace morva {

QtMediaHost::QtMediaHost() = default;
QtMediaHost::~QtMediaHost() {
    // Members are destroyed in reverse order, video window and audio output before the player, so
    // playback stops while they still exist.
    if (player_) player_->stop();
}

bool QtMediaHost::playMedia(const QString& path, QString* why) {
    if (!QFileInfo(path).isFile()) {
        if (why) *why = QStringLiteral("ファイルが見つからない  ") + path;
        return false;
    }
    if (!player_) {
        // Created at the first use: most sessions never play anything.
        player_ = std::make_unique<QMediaPlayer>();
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
        QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                         [this](QMediaPlayer::Error, const QString& text) {
                             if (onError) onError(QStringLiteral("メディア再生エラー  ") + text);
                         });
    }
    if (!player_->isAvailable()) {
        if (why) *why = QStringLiteral("メディア再生は使えない");
        return false;
    }
    player_->stop();
    const QString ext = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased first, so "CLIP.MP4" counts as video; other suffixes play without a
    // window.
    const bool video = ext == u"avi" || ext == u"mp4" || ext == u"mpg" || ext == u"wmv";
    if (video) {
        if (!video_) {
            video_ = std::make_unique<QVideoWidget>();
            video_->setWindowTitle(QStringLiteral("MORVA"));
            video_->resize(640, 480);
        }
        player_->setVideoOutput(video_.get());
        video_->show();
        video_->raise();
    } else {
        player_->setVideoOutput(nullptr);
    }
    player_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    player_->play();
    return true;
}

bool QtMediaHost::control(MediaControl c, QString* why) {
    // The source remains set after playback stops, so a later call still succeeds.
    if (!player_ || player_->source().isEmpty()) {
        if (why) *why = QStringLiteral("再生中のメディアがない");
        return false;
    }
    if (c == MediaControl::Stop) player_->stop();
    else player_->pause();
    return true;
}

} // namespace morva
