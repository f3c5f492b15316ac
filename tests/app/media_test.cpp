// Built-in playback of media held in the binary memories.
#include "lang/picture_memory.h"
#include "app/fmain.h"
#include "text/binary_memory.h"

#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// A valid WAV file of a tenth of a second of silence.
QByteArray silentWav() {
    // The header is built for 8-bit mono PCM, one byte per sample, so the byte rate equals the
    // sample rate and the block size is 1. 800 samples at 8000 per second give the tenth of a
    // second.
    const quint32 rate = 8000, samples = 800;
    QByteArray b;
    // Appends the low byte first, since RIFF numbers are little-endian.
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](quint16 v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); };
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus 800 samples is 836 in a file of 844 bytes.
    b.append("RIFF"); u32(36 + samples); b.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
    // Unsigned 8-bit samples rest at 0x80; zeros would be full negative deflection.
    b.append("data"); u32(samples); b.append(QByteArray(int(samples), char(0x80)));
    return b;
}

QString writeSilentWav(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // EXPECT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(silentWav());
    return path;
}

} // namespace

TEST(MediaPlayback, PlaysAFileOrSaysWhyNot) {
    QTemporaryDir dir;
    const QString wav = writeSilentWav(dir, "s.wav");

    QtMediaHost host;
    QString why;
    EXPECT_FALSE(host.playMedia(dir.filePath(QStringLiteral("none.wav")), &why));
    EXPECT_EQ(why.toStdString(), ("ファイルが見つからない  " + dir.filePath(QStringLiteral("none.wav"))).toStdString());

    // Emptied so that the first call's message cannot pass for the second's.
    why.clear();
    const bool played = host.playMedia(wav, &why);
    if (played) {
        EXPECT_EQ(host.player()->source(), QUrl::fromLocalFile(wav));
    } else {
        // A machine without a media back end says so instead of failing quietly.
        EXPECT_EQ(why.toStdString(), "メディア再生は使えない");
    }
}

TEST(MediaPlayback, BinaryMemoryShowsWavThroughThePlayer) {
    QTemporaryDir dir;
    const QString wav = writeSilentWav(dir, "t.wav");

    FMain w;
    w.state().set.TmpDr = dir.path();
    ASSERT_TRUE(bnry::loadFile(w.interp(), 1, wav));
    bnry::show(w.interp(), 1, false);
    const std::string l2 = w.state().lbl[Lbl2].toStdString();
    EXPECT_EQ(w.state().ErrStop, 0) << l2;
    QtMediaHost* media = &w.media();
    // The player may be null, so it is tested before it is asked anything.
    if (media->player() && media->player()->isAvailable()) {
        // The player holds the memory's bytes as a temporary WAV file.
        const QString played = media->player()->source().toLocalFile();
        EXPECT_TRUE(played.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) << played.toStdString();
        QFile copy(played);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), silentWav());
    } else {
        EXPECT_EQ(l2, "メディア再生は使えない");
    }
}
