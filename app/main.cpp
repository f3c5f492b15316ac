#include "app/batch.h"
#include "app/fmain.h"
#include "app/qt_translation.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Batch output is the program's; platform chatter about the desktop session
// (no runtime folder, no display) would only disturb scripts reading stderr.
void batchMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (msg.startsWith(QStringLiteral("QStandardPaths:"))) return;
    const QByteArray b = msg.toLocal8Bit();
    std::fprintf(stderr, "%s\n", b.constData());
}
} // namespace

int main(int argc, char** argv) {
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0) batch = true;
        // Before any application object: the usage needs no display.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const QByteArray u = morva::usageText().toUtf8();
            std::fwrite(u.constData(), 1, size_t(u.size()), stdout);
            return 0;
        }
    }

    if (batch) {
        // No window and no display: the picture box still needs fonts.
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        qInstallMessageHandler(batchMessages);
        QGuiApplication app(argc, argv);
        QStringList args = app.arguments();
        args.removeFirst();
        return morva::runBatch(args);
    }

    QApplication app(argc, argv);
    QString missing;
    if (!morva::installQtJapanese(app, &missing)) {
        const QByteArray m = missing.toLocal8Bit();
        std::fprintf(stderr, "morva: Qt's dialogs stay in English: %s is missing (qt6-translations-l10n)\n",
                     m.constData());
    }
    // The command line as one text: "FILE", "FILE*" or "FILE 3#".
    QStringList args = app.arguments();
    args.removeFirst();
    morva::FMain w;
    w.startUp(args.join(QChar(' ')));
    w.show();
    return app.exec();
}
