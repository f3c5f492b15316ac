#include "app/batch.h"
#include "app/process_start.h"
#include "lang/dump.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "settings/iniops.h"
#include "text/cp932.h"
#include "text/textops.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <memory>

namespace morva {
namespace {

// No window, but the programs a run starts are started for real: a batch
// run must not report a program as started when it was not.
class BatchHost : public HeadlessHost {
public:
    bool startProgram(const QString& program, const QStringList& args, WindowMode,
                      QString* why) override {
        return startOutsideProgram(program, args, why);
    }
};


void out(FILE* f, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
}

const char* const kUsage =
    "usage: morva --batch [--engine] [--ini KEP.INI] [--png OUT.png] [--data OUT.txt] "
    "[--mem OUT.txt] FILE";

int usage(const QString& why) {
    out(stderr, QStringLiteral("morva: ") + why);
    out(stderr, QString::fromLatin1(kUsage));
    return 2;
}

bool readProgram(const QString& path, QString& text, QString& why) {
    QFile f;
    bool opened = path == QStringLiteral("-") ? f.open(stdin, QIODevice::ReadOnly)
                                             : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        why = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // Offsets count from the file's first byte, a byte-order mark included.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    const cp932::Decoded d = utf8 ? cp932::decodeUtf8(bytes) : cp932::decode(bytes);
    if (!d.ok) {
        why = path + (utf8 ? QStringLiteral(": not a UTF-8 text (byte offset ")
                           : QStringLiteral(": not a CP932 text (byte offset ")) +
              QString::number(d.badOffset) + QStringLiteral(")");
        return false;
    }
    text = d.text;
    return true;
}

} // namespace

int runBatch(const QStringList& args) {
    bool engine = false;
    QString png, data, mem, iniFile, file;
    bool haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--batch")) continue;
        if (a == QStringLiteral("--engine")) { engine = true; continue; }
        QString* value = a == QStringLiteral("--png")    ? &png
                         : a == QStringLiteral("--data") ? &data
                         : a == QStringLiteral("--mem")  ? &mem
                         : a == QStringLiteral("--ini")  ? &iniFile
                                                         : nullptr;
        if (value) {
            if (i + 1 >= args.size()) return usage(a + QStringLiteral(" needs a file name"));
            *value = args[++i];
            continue;
        }
        if (a.startsWith(QStringLiteral("--"))) return usage(QStringLiteral("unknown option ") + a);
        if (haveFile) return usage(QStringLiteral("more than one program file"));
        file = a;
        haveFile = true;
    }
    if (!haveFile) return usage(QStringLiteral("no program file"));

    QString text, why;
    if (!readProgram(file, text, why)) {
        out(stderr, QStringLiteral("morva: ") + why);
        return 2;
    }

    auto wb = std::make_unique<Workbench>();
    wb->paths = AppPaths::fromEnvironment();
    BatchHost host;
    Interp in(*wb, host);
    TextOps ops(in);
    IniOps ini(in, ops);

    // The settings: --ini, else the user's KEP.INI, else the shipped one;
    // read only: batch mode writes nothing of its own into the user's folders.
    ini.readOnly = true;
    if (iniFile.isEmpty() && !QFile::exists(ini.iniPath)) ini.iniPath = wb->paths.shippedIni;
    if (!iniFile.isEmpty()) ini.iniPath = iniFile;
    if (!iniFile.isEmpty() || QFile::exists(ini.iniPath)) {
        wb->pic.onPrintLine = [](const QString& line) { out(stderr, line); };
        if (!ini.INILoad()) {
            out(stderr, QStringLiteral("morva: settings file ") + ini.iniPath);
            return 2;
        }
        wb->ErrStop = 0;
    }

    wb->pic.onPrintLine = [](const QString& line) { out(stdout, line); };
    host.setTfxText(text);
    host.clearTfxChanged();

    if (engine) in.KepStDll_Click();
    else in.KepStVB_Click();
    // Unattended runs finish: a halt is shown and resumed at once.
    while (wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0 && !wb->rc.AppEnd) {
        out(stderr, QStringLiteral("Lbl2: ") + wb->lbl[Lbl2]);
        out(stderr, QStringLiteral("Lbl3: ") + wb->lbl[Lbl3]);
        if (engine) in.KepStDll_Click();
        else in.KepStVB_Click();
    }
    std::fflush(stdout);
    for (LabelId id : {Lbl2, Lbl3, Lbl4})
        out(stderr, QString::fromLatin1(labelName(id)) + QStringLiteral(": ") + wb->lbl[id]);

    if (!png.isEmpty() && !wb->pic.image().save(png, "PNG")) {
        out(stderr, QStringLiteral("morva: cannot write ") + png);
        return 2;
    }
    if (!data.isEmpty() && !writeUtf8File(data, dataDump(*wb), &why)) {
        out(stderr, QStringLiteral("morva: cannot write ") + data + QStringLiteral(": ") + why);
        return 2;
    }
    if (!mem.isEmpty() && !writeUtf8File(mem, memDump(*wb, engine), &why)) {
        out(stderr, QStringLiteral("morva: cannot write ") + mem + QStringLiteral(": ") + why);
        return 2;
    }
    if (wb->rc.AppEnd) return 0;
    return wb->ErrStop == 10000 ? 1 : 0;
}

} // namespace morva
