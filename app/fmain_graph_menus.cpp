// The Graph and Picture menus, the binary-memory items of the Memory menu,
// and the window's side of the coordinate boxes and the add-picture box.
#include "lang/picture_memory.h"
#include "app/fmain.h"
#include "app/menu_item.h"
#include "text/binary_memory.h"
#include "graphics/graph.h"
#include "graphics/picture.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace morva {

// Fills the Graph and Picture menus, adds the binary-memory items to the Memory menu, and keeps
// the coordinate boxes and the add-picture overlay in step with the graph state. A command
// connected here changes the state through the interpreter; the wrapper then calls
// syncGraphWidgets and repaints the picture box. syncGraphWidgets compares the state with what it
// last showed, so repeated calls cost little. The menu that holds the shared clear action must be
// built first, because that action is looked up by name here and skipped if absent.
void FMain::buildGraphMenus() {
    // The graph routines are widget-free: after each command the window
    // shows what they left in the state.
    auto on = [this](QAction* a, std::function<void()> op) {
        // A command is dropped while BusySw is set. The repaint is unconditional because
        // syncGraphWidgets asks for one only when the overlay changed, while a command may have
        // drawn on the picture itself.
        connect(a, &QAction::triggered, this, [this, op] {
            if (wb_->BusySw) return;
            op();
            syncGraphWidgets();
            pictureBox()->update();
        });
        return a;
    };
    // Captions that name their key carry it in the text; the key is a
    // separate window action so the menu does not show it twice.
    auto keyed = [this, &on](QMenu* m, const char* name, const QString& caption,
                             const QKeySequence& k, std::function<void()> op) {
        // The menu item and the key action run the same operation through the same wrapper, so the
        // busy test and the refresh apply to both.
        on(menuItem(m, name, caption), op);
        auto* a = new QAction(this);
        // The suffix keeps the two object names apart: GrfXYSet is the menu item and GrfXYSetKey
        // the key action.
        a->setObjectName(QString::fromLatin1(name) + QStringLiteral("Key"));
        a->setShortcut(k);
        // The key also works while another window of the program is active, which a window
        // shortcut would not allow.
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a);
        on(a, op);
    };
    // Builds a submenu with one item per number from from to to, both included. The helper itself
    // captures by reference and may be used only during this method; the handlers it connects hold
    // their own copies of op and n.
    auto numbered = [&](QMenu* parent, const char* subName, const QString& caption,
                        const char* pattern, int from, int to, const char* itemCaption,
                        int mnemonicShift, std::function<void(int)> op) {
        QMenu* sub = parent->addMenu(caption);
        if (subName) sub->menuAction()->setObjectName(QString::fromLatin1(subName));
        for (int n = from; n <= to; ++n) {
            // The first number fills the caption and the second the mnemonic: n = 2 with shift 0
            // gives "BnryM2 (&2)". The texts are read as Latin-1, so Japanese cannot be passed in
            // itemCaption.
            QAction* a = sub->addAction(QString::fromLatin1(itemCaption).arg(n).arg(n + mnemonicShift));
            a->setObjectName(QString::fromLatin1(pattern).arg(n));
            on(a, [op, n] { op(n); });
        }
    };

    // ---- Graph
    QMenu* g = menuBar()->addMenu(QStringLiteral("グラフ (&G)"));
    keyed(g, "PctrLnSzSrt", QStringLiteral("グラフ描画線　　　 (&L)  Alt+Shift+L"),
          QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_L), [&in = *interp_] { graph::PctrLnSzSrt(in); });
    on(menuItem(g, "PctrBkColor", QStringLiteral("背景色、 XY軸色 (&B)")), [&in = *interp_] { graph::PctrBkColor(in); });
    g->addSeparator();
    on(menuItem(g, "GrfPtON", QStringLiteral("位置表示 ON (&P)   PctrBx Shift+Click")),
       [&in = *interp_] { graph::GrfPtON(in); });
    // The wrapper calls syncGraphWidgets after this handler. That method works out 0, 2 or 3
    // boxes, so -1 never matches and the boxes are filled and focused again even if they were
    // already open.
    keyed(g, "GrfXYSet", QStringLiteral("  XY座標  (&2)  Alt+F11"), QKeySequence(Qt::ALT | Qt::Key_F11),
          [this, &in = *interp_] {
              txyzShown_ = -1;   // shown anew: the focus goes to TXYZ1 again
              graph::GrfXYSet(in);
          });
    keyed(g, "GrfXYZSet", QStringLiteral("XYZ座標  (&3)  Alt+F12"), QKeySequence(Qt::ALT | Qt::Key_F12),
          [this, &in = *interp_] {
              txyzShown_ = -1;
              graph::GrfXYZSet(in);
          });
    keyed(g, "GrfPtTxtOFF", QStringLiteral("座標入力 OFF (&X)  Alt+F10"),
          QKeySequence(Qt::ALT | Qt::Key_F10), [&in = *interp_] { graph::GrfPtTxtOFF(in); });
    on(menuItem(g, "GrfPtOFF", QStringLiteral("位置表示 OFF (&E)  PctrBx Shift+Click")),
       [&in = *interp_] { graph::GrfPtOFF(in); });
    g->addSeparator();
    // One routine serves both curves; the flag is false for the sine item and true for the cosine
    // item.
    on(menuItem(g, "Grf1Shw", QStringLiteral("Sinx  (&1)")), [&in = *interp_] { graph::demoCurve(in, false); });
    on(menuItem(g, "Grf2Shw", QStringLiteral("Cosx (&2)")), [&in = *interp_] { graph::demoCurve(in, true); });
    g->addSeparator();
    // One action for F9, listed in both menus.
    if (QAction* clear = action("PctrBClr")) g->addAction(clear);
    keyed(g, "PctrINITr", QStringLiteral("ピクチャーボックス 初期化 (&G)   Alt+F8"),
          QKeySequence(Qt::ALT | Qt::Key_F8), [&in = *interp_] { graph::PctrINITr(in); });

    // ---- Picture
    QMenu* p = menuBar()->addMenu(QStringLiteral("ピクチャー (&P)"));
    on(menuItem(p, "PctrOpnCpy", QStringLiteral("ファイル表示 [ PctrBx ] (&7)"), QKeySequence(Qt::SHIFT | Qt::Key_F7)),
       [&in = *interp_] { picture::PctrOpnCpy(in); });
    on(menuItem(p, "AddPctrOpn", QStringLiteral("ファイル表示 [ AddPctrBx ] (&O)"),
             QKeySequence(Qt::SHIFT | Qt::Key_F5)),
       [&in = *interp_] { picture::AddPctrOpn(in); });
    keyed(p, "AddPctrOpnShw", QStringLiteral("追加ファイルデータの再表示 (&3)    Alt+F5"),
          QKeySequence(Qt::ALT | Qt::Key_F5), [&in = *interp_] { picture::AddPctrOpnShw(in); });
    p->addSeparator();
    on(menuItem(p, "PctrFSvPctrBx", QStringLiteral("ピクチャー保存 [ PctrBx ] (&8)"),
             QKeySequence(Qt::SHIFT | Qt::Key_F8)),
       [&in = *interp_] { picture::PctrFSvPctrBx(in); });
    on(menuItem(p, "PctrFSvAddPctrBx", QStringLiteral("ピクチャー保存 [ AddPctrBx ] (&S)"),
             QKeySequence(Qt::SHIFT | Qt::Key_F6)),
       [&in = *interp_] { picture::PctrFSvAddPctrBx(in); });
    {
        QMenu* rec = p->addMenu(QStringLiteral("ピクチャーをメモリに記録 (&R)"));
        // The single arg(n) replaces both %1 marks, so n = 2 gives "PctrBx   BnryM2 (&2)". The
        // pointer from constData() is valid only until the end of the statement, so menuItem has
        // to use or copy the name during the call.
        for (int n = 1; n <= 3; ++n)
            on(menuItem(rec, QStringLiteral("BnryMRcPctrBxM%1").arg(n).toLatin1().constData(),
                     QStringLiteral("PctrBx   BnryM%1 (&%1)").arg(n)),
               [&in = *interp_, n] { picture::recordMenu(in, false, n); });
        // Both loops fill the same submenu, so the mnemonics go on from 4 to 6 here: memory 2 gets
        // the key 5.
        for (int n = 1; n <= 3; ++n)
            on(menuItem(rec, QStringLiteral("BnryMRcAddPctrBxM%1").arg(n).toLatin1().constData(),
                     QStringLiteral("AddPctrBx   BnryM%1 (&%2)").arg(n).arg(n + 3)),
               [&in = *interp_, n] { picture::recordMenu(in, true, n); });
    }
    p->addSeparator();
    on(menuItem(p, "PctrBxShwAddPctrBx", QStringLiteral("PctrBxデータを表示 [ AddPctrBx ]  (&Q)")),
       [&in = *interp_] { picture::PctrBxShwAddPctrBx(in); });
    // Showing offers memories 0 to 3, while the recording items above offer only 1 to 3. The last
    // argument picks the target: true for AddPctrBx, false for PctrBx in the next submenu.
    numbered(p, "AddPctrMmryShw", QStringLiteral("メモリデータを表示 [ AddPctrBx ]  (&M)"),
             "AddPctrMmryShwM%1", 0, 3, "BnryM%1 (&%2)", 0,
             [&in = *interp_](int n) { picture::showMemoryMenu(in, n, true); });
    numbered(p, "PctrMmryShw", QStringLiteral("メモリデータを表示 [ PctrBx ]  (&N)"), "PctrMmryShwM%1", 0, 3,
             "BnryM%1 (&%2)", 0, [&in = *interp_](int n) { picture::showMemoryMenu(in, n, false); });
    on(menuItem(p, "AddPctrChngRc", QStringLiteral("AddPctrBxの変更を記録 (&X)")),
       [&in = *interp_] { picture::AddPctrChngRc(in); });
    on(menuItem(p, "AddPctrAddTr", QStringLiteral("AddPctrBxデータを追加 [ PctrBx ] (&A)"), Qt::Key_F8),
       [&in = *interp_] { picture::AddPctrAddTr(in); });
    p->addSeparator();
    {
        QMenu* copy = p->addMenu(QStringLiteral("クリップボードにピクチャーを記録 (&K)"));
        // In this submenu and the paste submenu, false means PctrBx and true means AddPctrBx.
        on(menuItem(copy, "ClpBGrfRcImg", QStringLiteral("PctrBx (&1)")),
           [&in = *interp_] { picture::copyToClipboard(in, false); });
        on(menuItem(copy, "ClpBGrfRcPctr", QStringLiteral("AddPctrBx (&2)")),
           [&in = *interp_] { picture::copyToClipboard(in, true); });
        QMenu* paste = p->addMenu(QStringLiteral("クリップボードのピクチャーを表示 (&V)"));
        on(menuItem(paste, "ClpBGrfShwPctrBx", QStringLiteral("PctrBx (&1)")),
           [&in = *interp_] { picture::pasteFromClipboard(in, false); });
        on(menuItem(paste, "ClpBGrfShwAddPctrBx", QStringLiteral("AddPctrBx (&2)")),
           [&in = *interp_] { picture::pasteFromClipboard(in, true); });
    }
    p->addSeparator();
    on(menuItem(p, "AddPctrClr", QStringLiteral("追加ピクチャーボックスをクリア (&0)"),
             QKeySequence(Qt::SHIFT | Qt::Key_F9)),
       [&in = *interp_] { picture::AddPctrClr(in); });
    keyed(p, "PctrMmryClr", QStringLiteral("ピクチャーメモリを消去 (&D)            Alt+F9"),
          QKeySequence(Qt::ALT | Qt::Key_F9), [&in = *interp_] { picture::PctrMmryClr(in); });
    p->addSeparator();
    keyed(p, "AddPctrShwEx", QStringLiteral("ピクチャーの上下左右カット　  (&P)　　Alt+Shift+C"),
          QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_C), [&in = *interp_] { picture::AddPctrShwEx(in); });
    keyed(p, "AddPctrX", QStringLiteral("高画素ピクチャーの縮小拡大 (&X)　　Alt+Shift+X"),
          QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_X), [&in = *interp_] { picture::AddPctrX(in); });
    keyed(p, "AddPctrMvDf", QStringLiteral("ピクチャー移動量  (&M)  Alt+Shift+M"),
          QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_M), [&in = *interp_] { picture::AddPctrMvDf(in); });
    p->addSeparator();
    {
        QMenu* redraw = p->addMenu(QStringLiteral("ピクチャー再表示のための自動記録 (&A)"));
        // An action group is exclusive by default, so checking ON unchecks OFF and the other way
        // round.
        auto* group = new QActionGroup(this);
        for (auto [name, caption, v] : {std::tuple{"RdrwOFF", QStringLiteral("OFF (&0)"), false},
                                        std::tuple{"RdrwON", QStringLiteral("ON   (&1)"), true}}) {
            QAction* a = menuItem(redraw, name, caption);
            a->setCheckable(true);
            group->addAction(a);
            // A plain copy for the handler: before C++20 a lambda could not capture a structured
            // binding, and the loop variable is gone when the handler runs.
            const bool value = v;
            on(a, [this, &in = *interp_, value] {
                picture::setRedraw(in, value);
                syncOptionChecks();
            });
        }
    }

    // ---- binary memories, beside the text memories
    QMenu* m = memoryMenu_ ? memoryMenu_ : menuBar()->addMenu(QStringLiteral("メモリ (&M)"));
    m->addSeparator();
    // With no submenu name the submenu's own action stays unnamed; the items still get names such
    // as BnryFM0Opn.
    numbered(m, nullptr, QStringLiteral("バイナリファイルをメモリに記録 (&B)"), "BnryFM%1Opn", 0, 3,
             "BnryM%1 (&%2)", 0, [&in = *interp_](int n) { bnry::openDialog(in, n); });
    numbered(m, nullptr, QStringLiteral("バイナリメモリを保存 (&R)"), "BnryFM%1Sv", 0, 3, "BnryM%1 (&%2)", 0,
             [&in = *interp_](int n) { bnry::saveDialog(in, n); });
    // Numbering starts at 1 because memory 0 is the source of the copy.
    numbered(m, nullptr, QStringLiteral("BnryM0 (&B)"), "BnryM0CpyM%1", 1, 3, "BnryM%1 (&%2)", 0,
             [&in = *interp_](int n) { bnry::copyFromM0(in, n); });
    on(menuItem(m, "BnryMmryShwTtl", QStringLiteral("バイナリメモリ(0～3)を内部表示 (&I)      Shift+Ctrl+B")),
       [&in = *interp_] { bnry::showMenu(in, false); });
    on(menuItem(m, "BnryMmryShwOtTtl", QStringLiteral("バイナリメモリ(0～3)を外部表示 (&O)     Shift+Ctrl+O")),
       [&in = *interp_] { bnry::showMenu(in, true); });
    // The two items above carry their keys only as caption text, so separate actions take them:
    // Shift+Ctrl+B shows internally and Shift+Ctrl+O externally. The flag must agree with the one
    // used by the matching menu item.
    for (auto [name, k, external] :
         {std::tuple{"BnryMmryShwTtlKey", Qt::Key_B, false}, std::tuple{"BnryMmryShwOtTtlKey", Qt::Key_O, true}}) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | k));
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a);
        const bool ext = external;
        on(a, [&in = *interp_, ext] { bnry::showMenu(in, ext); });
    }
    on(menuItem(m, "BnryMINITr", QStringLiteral("バイナリメモリ(BnryM0～3) 消去 (&B)")),
       [&in = *interp_] { bnry::clearAllMenu(in); });
}

// Brings the overlay and the coordinate boxes to the state in wb_->gr. The early return lets it be
// called before the last coordinate box and the picture widget exist.
void FMain::syncGraphWidgets() {
    if (!txyz_[2] || !pictureWidget_) return;
    // A run's picture commands change the add-picture box without a repaint.
    const GraphState& s = wb_->gr;
    // The overlay counts as shown only with a high enough visibility value and a picture that is
    // not null; otherwise the empty rectangle and key 0 stand for nothing shown.
    const bool overlay = s.BxPctrVVsbl >= AddShown && !s.addView.isNull();
    const QRect rect = overlay ? QRect(QPoint(s.PctrVLft, s.PctrVTp), s.addView.size()) : QRect();
    const qint64 keyOf = overlay ? s.addView.cacheKey() : 0;
    // The rectangle catches a move or a new size, the cache key changed pixels. A redrawn picture
    // at the same place and size keeps its rectangle but gets a new key, and so is repainted.
    if (rect != overlayRect_ || keyOf != overlayKey_) {
        overlayRect_ = rect;
        overlayKey_ = keyOf;
        pictureBox()->update();
    }
    // The number of boxes to show: 3 or 2 as the state says, and 0 for all other values.
    const int want = wb_->gr.GrfPSwTxt == 3 ? 3 : wb_->gr.GrfPSwTxt == 2 ? 2 : 0;
    // While the number stays the same the boxes are not refilled, so what the user is typing is
    // not overwritten by the stored texts.
    if (want == txyzShown_) return;
    const bool opening = want > 0;
    // Stored before the boxes are touched, so a nested call set off by a text or visibility change
    // returns at the test above.
    txyzShown_ = want;
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = txyz_[size_t(i)];
        // Setting equal text is avoided because setText moves the cursor and clears the undo
        // history.
        if (box->text() != wb_->gr.TXYZ[size_t(i)]) box->setText(wb_->gr.TXYZ[size_t(i)]);
        // With want = 2 the first two boxes show and the third is hidden; with 0 all three are
        // hidden.
        box->setVisible(i < want);
    }
    // Done after the loop, when the first box is visible and filled, so that its whole text is
    // selected and typing replaces it. Closing the boxes moves no focus here.
    if (opening) {
        txyz_[0]->setFocus();
        txyz_[0]->selectAll();
    }
}

} // namespace morva
