// The print window's menu item, the printers and the preview box of the
// main window.
#include "app/fmain.h"
#include "app/fprnt.h"
#include "app/menu_item.h"
#include "app/qt_print_device.h"

#include <QMenu>

namespace morva {

void FMain::buildPrintMenus() {
    QAction* open = menuItem(fileMenu_, "FlPrnt", QStringLiteral("印刷 (&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Above the recent files, with the other file commands.
    fileMenu_->removeAction(open);
    fileMenu_->insertAction(recentSeparator_, open);
    connect(open, &QAction::triggered, this, [this] {
        if (wb_->BusySw) return;
        printWindow()->open();
    });
}

FPrnt* FMain::printWindow() {
    if (!fprnt_) fprnt_ = new FPrnt(*interp_, this);
    return fprnt_;
}

QWidget* FMain::printPreview() const { return printPreview_; }

PrintDevice* FMain::printDevice() {
    if (!printDevice_) printDevice_ = std::make_unique<QtPrintDevice>();
    return printDevice_.get();
}

void FMain::printChanged() {
    // The preview takes the picture box's place until it ends.
    const bool preview = wb_->pr.previewShown;
    if (printPreview_ && printPreview_->isHidden() == preview) {
        printPreview_->setVisible(preview);
        pictureBox()->setVisible(!preview);
        if (preview) printPreview_->setFocus();
    }
    if (printPreview_) printPreview_->update();
    if (fprnt_) fprnt_->sync();
}

} // namespace morva
