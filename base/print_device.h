#pragma once
// What printing may ask of the platform: the installed printers and a job
// on one of them. The window implements it with the system's printing
// (CUPS); batch mode and tests have none, and printing then writes a PDF
// file of its own (QPdfWriter needs no printer).
//
// A job's pages are drawn by the core with QPainter on the device handed
// out; the paper's top-left corner is the device's origin (full page).
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPagedPaintDevice;

namespace morva {

class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // The printers the system knows; empty when none is installed.
    virtual QStringList printers() const = 0;
    virtual QString defaultPrinter() const = 0;
    // The paper and orientation the printer's driver is set to.
    virtual std::optional<QPageLayout> driverLayout(const QString& printer) const = 0;
    // Hands the window's paper and orientation to the driver; false with a
    // reason when the driver refuses them.
    virtual bool setDriverLayout(const QString& printer, const QPageLayout& layout, QString* why) = 0;
    // Opens a job on `printer`: the device to draw on, or nullptr with a
    // reason. At most one job is open at a time.
    virtual QPagedPaintDevice* beginJob(const QString& printer, const QPageLayout& layout,
                                        bool color, const QString& title, QString* why) = 0;
    // The painter on the job's device has ended: send the job. False with a
    // reason when the system did not take it.
    virtual bool endJob(QString* why) = 0;
    // Throws the open job away; nothing is printed. The device stays valid
    // until the next beginJob, so the painter on it can still end.
    virtual void abortJob() = 0;
};

} // namespace morva
