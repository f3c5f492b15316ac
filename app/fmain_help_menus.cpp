// The Help menu: the manual at the word of the caret (F1), its contents
// (Shift+F1), the command reference, the version display and the file
// information of the program text.
#include "app/fmain.h"
#include "app/menu_item.h"
#include "help/help.h"
#include "help/info.h"
#include "lang/engine_version.h"
#include "text/word_at_caret.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSysInfo>

namespace morva {

void FMain::buildHelpMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("ヘルプ (&H)"));
    connect(menuItem(m, "HlpCntnts", QStringLiteral("目次 (&C)"), QKeySequence(Qt::SHIFT | Qt::Key_F1)),
            &QAction::triggered, this, &FMain::helpContents);
    connect(menuItem(m, "HlpKeyWrd", QStringLiteral("キーワード (&K)"), Qt::Key_F1), &QAction::triggered,
            this, &FMain::helpAtCaret);
    connect(menuItem(m, "HlpRfrnc", QStringLiteral("コマンドリファレンス (&R)")), &QAction::triggered, this,
            [this] { openHelp({QString::fromLatin1(help::kReference), QString()}); });
    m->addSeparator();
    connect(menuItem(m, "HlpVrsn", QStringLiteral("バージョン情報 (&A)")), &QAction::triggered, this, [this] {
        const QString os = QSysInfo::prettyProductName() + QStringLiteral("  (") + wb_->OSVr + QChar(')');
        messageBox(help::versionText(QString::fromLatin1(MORVA_VERSION), engineVersionText(wb_->en.kepPath), os));
    });
    connect(menuItem(m, "HlpFlInf", QStringLiteral("ファイル情報 (&F)")), &QAction::triggered, this,
            [this] { messageBox(help::fileInfoText(wb_->tx.TFXFilePath)); });
}

void FMain::openHelp(const help::Topic& t) {
    if (wb_->BusySw) return;
    help::open(*interp_, wb_->paths.docDir, t);
}

void FMain::helpContents() { openHelp({QString::fromLatin1(help::kContents), QString()}); }

void FMain::helpAtCaret() {
    if (helpKeys_.isEmpty()) {
        QFile f(wb_->paths.docDir + QChar('/') + QString::fromLatin1(help::kReference));
        if (f.open(QIODevice::ReadOnly)) helpKeys_ = help::referenceKeys(QString::fromUtf8(f.readAll()));
    }
    // The widget keeps paragraph separators in a selection; the core counts CR LF.
    QString sel = tfx_->textCursor().selectedText();
    sel.replace(QChar(0x2029), QStringLiteral("\r\n"));
    openHelp(help::topicFor(wordAtCaret(tfxText(), caret(), sel), helpKeys_));
}

} // namespace morva
