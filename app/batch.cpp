#include "app/batch.h"
#include "app/process_start.h"
#include "lang/dump.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "lang/iniops.h"
#include "base/cp932.h"
#include "base/safe_write.h"
#include "comm/line.h"
#include "text/textops.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <memory>

namespace morva {
namespace {

void out(FILE* f, const QString& s);

// No window, but the programs a run starts are started for real: a batch
// run must not report a program as started when it was not. Their output
// is theirs, not lines of the run; log-off and shut-down only when asked.
class BatchHost : public HeadlessHost {
public:
    bool allowSession = false;
    QString dialogAnswer;   // --dialog: the file every file dialog picks
    std::optional<QString> openFileDialog(const FileDialogRequest& r) override {
        if (!dialogAnswer.isEmpty()) return dialogAnswer;
        out(stderr, QStringLiteral("morva: a file dialog (") + r.filter +
                        QStringLiteral(") has no answer in batch mode: give --dialog PATH"));
        return std::nullopt;
    }
    std::optional<QString> saveFileDialog(const FileDialogRequest& r) override { return openFileDialog(r); }
    bool startProgram(const QString& program, const QStringList& args, WindowMode,
                      QString* why) override {
        return startOutsideProgram(program, args, why, ChildStreams::Discard);
    }
    bool sessionAllowed(const QString& command, QString* why) override {
        if (allowSession) return true;
        out(stderr, QStringLiteral("morva: %") + command +
                        QStringLiteral(" skipped: batch mode passes session requests on only with --allow-session"));
        if (why) *why = QStringLiteral("実行しない (--allow-session がない)");
        return false;
    }
};


void out(FILE* f, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
}

const char* const kUsage =
    "usage: morva --batch [--engine] [--ini KEP.INI] [--allow-session] [--png OUT.png] "
    "[--data OUT.txt] [--mem OUT.txt] [--dialog PATH] [--timeout SECONDS] FILE";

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

QString usageText() {
    return QStringLiteral(
        "usage: morva [FILE]\n"
        "       morva --batch [--engine] [--ini KEP.INI] [--allow-session] [--png OUT.png]\n"
        "                     [--data OUT.txt] [--mem OUT.txt] [--dialog PATH]\n"
        "                     [--timeout SECONDS] FILE\n"
        "       morva --help\n"
        "\n"
        "The window opens FILE by its kind: a text is shown in the program text box\n"
        "(\"FILE*\" then starts it in the engine, \"FILE n#\" uses window layout n), a\n"
        "picture in the additional picture box, a media file in the player of MdPyP;\n"
        "a name without an extension opens nothing.\n"
        "\n"
        "--batch runs FILE (\"-\": standard input) without a window, as F11 would:\n"
        "  --engine         run it in the fast engine, as F12 would\n"
        "  --ini FILE       the settings file (default ~/.config/morva/KEP.INI,\n"
        "                   else the one shipped beside the program)\n"
        "  --allow-session  let %WLO, %WPE, %WSD, %WRB, %WPO log off, shut down or\n"
        "                   restart; without it they are reported and skipped\n"
        "  --png OUT.png    write the picture box after the run\n"
        "  --data OUT.txt   write the data text after the run\n"
        "  --mem OUT.txt    write the memories after the run\n"
        "  --dialog PATH    the file every file dialog of the run picks (a send's file)\n"
        "  --timeout SEC    how long a halt waits for a serial reception (default 60)\n"
        "Standard output: the lines printed in the picture box; standard error: the\n"
        "labels Lbl2, Lbl3 and Lbl4. Exit status 0 after a normal end, 1 after an\n"
        "error report, 2 for wrong options or a FILE that cannot be read.\n");
}

int runBatch(const QStringList& args) {
    bool engine = false, allowSession = false;
    QString png, data, mem, iniFile, file, dialog, timeout;
    bool haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--batch")) continue;
        if (a == QStringLiteral("--engine")) { engine = true; continue; }
        if (a == QStringLiteral("--allow-session")) { allowSession = true; continue; }
        QString* value = a == QStringLiteral("--png")    ? &png
                         : a == QStringLiteral("--data") ? &data
                         : a == QStringLiteral("--mem")  ? &mem
                         : a == QStringLiteral("--ini")  ? &iniFile
                         : a == QStringLiteral("--dialog") ? &dialog
                         : a == QStringLiteral("--timeout") ? &timeout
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
    double timeoutS = 60;
    if (!timeout.isEmpty()) {
        bool ok = false;
        timeoutS = timeout.toDouble(&ok);
        if (!ok || !(timeoutS >= 0 && timeoutS <= 86400)) return usage(QStringLiteral("--timeout needs 0..86400 seconds"));
    }

    QString text, why;
    if (!readProgram(file, text, why)) {
        out(stderr, QStringLiteral("morva: ") + why);
        return 2;
    }

    auto wb = std::make_unique<Workbench>();
    wb->paths = AppPaths::fromEnvironment();
    BatchHost host;
    host.allowSession = allowSession;
    host.dialogAnswer = dialog;
    Interp in(*wb, host);
    TextOps ops(in);
    IniOps ini(in, ops);

    // The settings: --ini, else the user's KEP.INI, else the shipped one;
    // read only: batch mode writes nothing of its own into the user's folders.
    ini.readOnly = true;
    if (iniFile.isEmpty() && !QFile::exists(ini.iniPath)) ini.iniPath = wb->paths.shippedIni;
    if (!iniFile.isEmpty()) ini.iniPath = iniFile;
    if (!iniFile.isEmpty() || QFile::exists(ini.iniPath)) {
        host.onPrintLine = [](const QString& line) { out(stderr, line); };
        if (!ini.INILoad()) {
            out(stderr, QStringLiteral("morva: settings file ") + ini.iniPath);
            return 2;
        }
        wb->ErrStop = 0;
    }

    host.onPrintLine = [](const QString& line) { out(stdout, line); };
    host.setTfxText(text);
    host.clearTfxChanged();

    if (engine) in.KepStDll_Click();
    else in.KepStVB_Click();
    // Unattended runs finish: a halt is shown and resumed at once, except a
    // halt that waits for the serial line: the events run (the receive
    // timer, the halt release) until a reception releases it or the time is up.
    auto halted = [&] { return wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0 && !wb->rc.AppEnd; };
    auto waitsForLine = [&] {
        const CommState& m = wb->cm;
        return m.CmcRcvHLTOffSw == 1 || m.CmcHLTOff == 1 || (m.CmcON == comm::kOn && m.CmcRcvPhs == 4);
    };
    while (halted()) {
        out(stderr, QStringLiteral("Lbl2: ") + wb->lbl[Lbl2]);
        out(stderr, QStringLiteral("Lbl3: ") + wb->lbl[Lbl3]);
        if (waitsForLine()) {
            const int64_t until = Core::nowMs() + int64_t(timeoutS * 1000);
            const int32_t at = wb->PgPt;
            while (halted() && wb->PgPt == at && waitsForLine() && Core::nowMs() < until) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(5);
            }
            if (!halted() || wb->PgPt != at) continue;   // a reception released it
            if (Core::nowMs() >= until) out(stderr, QStringLiteral("morva: no serial reception within --timeout"));
        }
        if (engine) in.KepStDll_Click();
        else in.KepStVB_Click();
    }
    // What the line still has to send goes out before the end.
    comm::shutDown(in);
    std::fflush(stdout);
    for (LabelId id : {Lbl2, Lbl3, Lbl4})
        out(stderr, QString::fromLatin1(labelName(id)) + QStringLiteral(": ") + wb->lbl[id]);

    // Each output is written on its own: one that fails keeps its old file
    // and does not stop the others.
    bool written = true;
    auto cannotWrite = [&](const QString& path, const QString& reason) {
        out(stderr, QStringLiteral("morva: cannot write ") + path + QStringLiteral(": ") + reason);
        written = false;
    };
    if (!png.isEmpty()) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        if (!wb->pic.image().save(&buf, "PNG")) {
            cannotWrite(png, QStringLiteral("the picture cannot be encoded as PNG"));
        } else {
            const safewrite::Result r = safewrite::write(png, bytes);
            if (!r.ok()) cannotWrite(png, r.why);
        }
    }
    if (!data.isEmpty() && !writeUtf8File(data, dataDump(*wb), &why)) cannotWrite(data, why);
    if (!mem.isEmpty() && !writeUtf8File(mem, memDump(*wb, engine), &why)) cannotWrite(mem, why);
    if (!written) return 2;
    if (wb->rc.AppEnd) return 0;
    return wb->ErrStop == 10000 ? 1 : 0;
}

} // namespace morva
