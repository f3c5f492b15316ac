/*
 * Runs the text operations without a window: one bench ties a workbench, a headless host, an
 * interpreter and the text operations together over a scratch folder. Tests queue answers or edit
 * text on the host, call an operation, then read the state from the workbench, the labels and the
 * printed lines.
 */
#pragma once
// The text operations on the headless host, with a scratch folder for files.
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "text/textops.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace morva::test {

struct TextBench {
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
    HeadlessHost host;
    // The interpreter takes references to the workbench and host and the operations take the
    // interpreter, so these members must stay declared in this order.
    Interp in{*wb, host};
    TextOps ops{in};
    QTemporaryDir dir;
    QStringList printed;

    TextBench() {
        wb->paths = AppPaths::under(dir.path());
        QDir().mkpath(wb->paths.dataDir);
        host.onPrintLine = [this](const QString& l) { printed << l; };
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path(name);
    }
    static QByteArray bytes(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QByteArray data(const char* name) {
        return bytes(QStringLiteral(MORVA_TESTDATA "/text/") + QLatin1String(name));
    }
    std::string lbl(LabelId id) const { return wb->lbl[id].toStdString(); }
    bool failed() const { return wb->ErrStop == 10000; }
};

} // namespace morva::test
