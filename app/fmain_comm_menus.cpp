// The communication menu 通信 and the keys of the serial line.
#include "app/fmain.h"
#include "app/menu_item.h"
#include "comm/line.h"
#include "comm/receive.h"
#include "comm/transfer_form.h"
#include "lang/comm_cmds.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace morva {

// Fills the communication menu and handles the Alt keys that send over the line. Each menu command
// passes through a wrapper that drops it while BusySw is set, then calls into the comm functions
// with the interpreter. commKey is asked twice about a key: with overrideOnly it only claims the
// key, and without it the work is done. Both ways act on the same interpreter object, which the
// menu handlers hold by reference, so it must outlive the actions.
void FMain::buildCommMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("通信 (&R)"));
    // BusySw is read when the action fires, not when the menu is built. The operation is copied
    // into the connection because the local one is gone once this method returns.
    auto on = [this](QAction* a, std::function<void()> op) {
        connect(a, &QAction::triggered, this, [this, op] {
            if (wb_->BusySw) return;
            op();
        });
        return a;
    };
    Interp& in = *interp_;
    on(menuItem(m, "CmmAtCnRcvRSMdTr", QStringLiteral("受信開始(RS-232C) (&S)  (送信 Alt+S, Alt+B)")),
       [&in] { comm::start(in, 0); });
    on(menuItem(m, "CmmAtCnRcvCmndMdTr", QStringLiteral("受信開始(コマンドモード) (&M)  (送信 Alt+M)")),
       [&in] { comm::start(in, 1); });
    on(menuItem(m, "CmmAtCnRcvDtMdTr", QStringLiteral("受信開始(データモード) (&G) (送信 Alt+S, Alt+B)")),
       [&in] { comm::start(in, 2); });
    on(menuItem(m, "CmmRcvDtMdRStTr", QStringLiteral("データ受信再開 (&R)")), [&in] { comm::start(in, 3); });
    on(menuItem(m, "CmmcRcvRcTr", QStringLiteral("受信データ記録 (&K)")), [&in] { comm::recordNow(in); });
    on(menuItem(m, "CmmRcvStp", QStringLiteral("データ受信中止 (&Z)   Shift+Ctrl+0"),
                QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_0)),
       [&in] { comm::stopReceiving(in); });
    m->addSeparator();
    on(menuItem(m, "CmmMdmCmdTr", QStringLiteral("モデムに　+++ 　を送信 (&C)   Shift+Ctrl+C"),
                QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C)),
       [&in] { comm::modem(in, comm::Modem::CommandMode); });
    on(menuItem(m, "CmmMdmDtTr", QStringLiteral("モデムに ATO0 を送信 (&D)　 Shift+Ctrl+D"),
                QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D)),
       [&in] { comm::modem(in, comm::Modem::DataMode); });
    on(menuItem(m, "CmmMdmH1Tr", QStringLiteral("モデムに ATH1 を送信 (&1)")), [&in] { comm::modem(in, comm::Modem::H1); });
    on(menuItem(m, "CmmMdmH0Tr", QStringLiteral("モデムに ATH0 を送信 (&0)")), [&in] { comm::modem(in, comm::Modem::H0); });
    on(menuItem(m, "CmmMdmATr", QStringLiteral("モデムに ATA を送信 (&A)")), [&in] { comm::modem(in, comm::Modem::A); });
    m->addSeparator();
    on(menuItem(m, "CmmMdmLnOff", QStringLiteral("回線OFF (&X) ( \"回線OFF\"を送信して終了)")), [&in] { comm::lineOff(in); });
    // Its chord Shift+Ctrl+Space is taken in the key filter: it also ends a run.
    on(menuItem(m, "CmmEndTr", QStringLiteral("通信終了 (&E)  Shift+Ctrl+Space")), [&in] { comm::end(in); });
    // The wrapper has already tested BusySw; a true result from refuseWhileRunning additionally
    // leaves the line settings untouched.
    on(menuItem(m, "RS232CINI", QStringLiteral("RS-232C 初期化 (&C)")), [&in] {
        if (refuseWhileRunning(in, true)) return;
        comm::initialiseFromSettings(in);
    });
    m->addSeparator();
    on(menuItem(m, "CmmBBFTF", QStringLiteral("テキストファイルに変換(DBCS) (&T)  BTxtTmp.TXT")),
       [&in] { comm::menuToText(in); });
    on(menuItem(m, "CmmBTFBF", QStringLiteral("バイナリファイルに変換(DBCS) (&B)")), [&in] { comm::menuToBinary(in); });
}

// True means the key is taken and must go no further. The modifier has to be exactly Alt, so
// Alt+Shift+S is left alone, while a keypad flag is ignored.
bool FMain::commKey(QKeyEvent* ke, bool overrideOnly) {
    const Qt::KeyboardModifiers m = ke->modifiers() & ~Qt::KeypadModifier;
    if (m != Qt::AltModifier) return false;
    const int k = ke->key();
    if (k != Qt::Key_Q && k != Qt::Key_S && k != Qt::Key_B && k != Qt::Key_M) return false;
    // The menu mnemonics of the same letters would take the key otherwise.
    if (overrideOnly) return true;
    // The key is still swallowed while busy, so Alt+S then neither sends nor opens a menu.
    if (wb_->BusySw) return true;
    if (k == Qt::Key_Q) {
        comm::openPreparation(*interp_);
        return true;
    }
    // A cancelled dialog of an earlier operation is no reason to stop.
    if (wb_->ErrStop == 32755) {
        // Only this one code is cleared; another ErrStop value stays set when commSend is called.
        wb_->ErrStop = 0;
        wb_->EscKey = 0;
    }
    // S gives "T" and B gives "B". The last branch stands for M only because the filter above lets
    // no other letter through, so a new key there needs its own case here.
    commSend(*interp_, k == Qt::Key_S ? QStringLiteral("T") : k == Qt::Key_B ? QStringLiteral("B") : QStringLiteral("MdmSndC"));
    return true;
}

} // namespace morva
