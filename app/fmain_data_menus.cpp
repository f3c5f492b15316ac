// The Memory menu's items for the calculation data KepDt of the memory
// print: to a file, to the clipboard, into the data box.
#include "app/fmain.h"
#include "app/menu_item.h"
#include "lang/print_cmds.h"

#include <QMenu>

namespace morva {

void FMain::buildDataMenus() {
    QMenu* m = memoryMenu_;
    m->addSeparator();
    connect(menuItem(m, "DtFlRc", QStringLiteral("データをファイルに保存 [ P* ] (&F)")), &QAction::triggered,
            this, [this] { prnt::DtFlRc_Click(*interp_); });
    connect(menuItem(m, "DtClpBRc", QStringLiteral("データをクリップボードに記録 (&C)")), &QAction::triggered,
            this, [this] { prnt::DtClpBRc_Click(*interp_); });
    connect(menuItem(m, "DtDTxtBoxRc", QStringLiteral("データを DtTxBx に記録 (&T)")), &QAction::triggered,
            this, [this] { prnt::DtDTxtBoxRc_Click(*interp_); });
}

} // namespace morva
