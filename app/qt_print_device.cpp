/*
 * Connects the core's print calls to Qt: names and default page sizes come from QPrinterInfo, and
 * a job is one QPrinter held in job_. A layout accepted by setDriverLayout() is kept in sent_, and
 * driverLayout() answers with it from then on. beginJob() hands out a device that this object
 * owns; endJob() destroys it, so painting must be over by then.
 */
#include "app/qt_print_device.h"

#include <QPrinterInfo>

namespace morva {

QStringList QtPrintDevice::printers() const { return QPrinterInfo::availablePrinterNames(); }

QString QtPrintDevice::defaultPrinter() const { return QPrinterInfo::defaultPrinterName(); }

std::optional<QPageLayout> QtPrintDevice::driverLayout(const QString& printer) const {
    if (auto it = sent_.find(printer); it != sent_.end()) return it->second;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) return std::nullopt;
    return QPageLayout(info.defaultPageSize(), QPageLayout::Portrait, QMarginsF());
}

bool QtPrintDevice::setDriverLayout(const QString& printer, const QPageLayout& layout, QString* why) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        if (why) *why = QStringLiteral("プリンターがない  ") + printer;
        return false;
    }
    if (!info.supportsCustomPageSizes() && !info.supportedPageSizes().contains(layout.pageSize())) {
        if (why) *why = QStringLiteral("この用紙は使えない");
        return false;
    }
    // Only remembered here: beginJob() goes by its own layout argument, not by this entry.
    sent_[printer] = layout;
    return true;
}

QPagedPaintDevice* QtPrintDevice::beginJob(const QString& printer, const QPageLayout& layout, bool color,
                                           const QString& title, QString* why) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        if (why) *why = QStringLiteral("プリンターがない  ") + printer;
        return nullptr;
    }
    job_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Puts the painter's origin at the corner of the paper, not of the printable area.
    job_->setFullPage(true);
    job_->setColorMode(color ? QPrinter::Color : QPrinter::GrayScale);
    job_->setDocName(title.isEmpty() ? QStringLiteral("MORVA") : title);
    if (!job_->setPageLayout(layout)) {
        job_.reset();
        if (why) *why = QStringLiteral("設定エラー");
        return nullptr;
    }
    return job_.get();
}

bool QtPrintDevice::endJob(QString* why) {
    // Read before the reset destroys the printer; without a job the result is success.
    const bool failed = job_ && job_->printerState() == QPrinter::Error;
    job_.reset();
    if (failed && why) *why = QStringLiteral("プリンターのエラー");
    return !failed;
}

void QtPrintDevice::abortJob() {
    if (job_) job_->abort();
}

} // namespace morva
