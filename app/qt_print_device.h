#pragma once
// The system's printers for the core (base/print_device.h): QPrinterInfo
// lists what CUPS has, a job is a QPrinter drawn on full page.
#include "base/print_device.h"

#include <QPrinter>
#include <map>
#include <memory>

namespace morva {

class QtPrintDevice : public PrintDevice {
public:
    QStringList printers() const override;
    QString defaultPrinter() const override;
    std::optional<QPageLayout> driverLayout(const QString& printer) const override;
    bool setDriverLayout(const QString& printer, const QPageLayout& layout, QString* why) override;
    QPagedPaintDevice* beginJob(const QString& printer, const QPageLayout& layout, bool color,
                                const QString& title, QString* why) override;
    bool endJob(QString* why) override;
    void abortJob() override;

private:
    // An aborted job's printer stays until the painter on it has ended.
    std::unique_ptr<QPrinter> job_;
    std::map<QString, QPageLayout> sent_;   // "ドライバに送信" per printer
};

} // namespace morva
