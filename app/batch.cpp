/*
 * Runs a program file, a database query or a PDF print without a window and turns the outcome into
 * an exit status. runBatch parses the options, hands search requests to runSearchBatch, reads the
 * input, then builds a Workbench, a BatchHost and an Interp on top of both and loads the settings
 * before it picks the print, query or program branch. In a program run the interpreter's click
 * handlers start and resume the program, while a loop here pumps Qt events so that timers, serial
 * reception and the deadline can act. The picture, texts and labels left in the shared Workbench
 * are written after that loop ends. Results go to standard output or the named files, diagnostics
 * to standard error.
 */
#include "app/batch.h"
#include "app/process_start.h"
#include "lang/db_cmds.h"
#include "lang/dump.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "lang/iniops.h"
#include "base/cp932.h"
#include "base/safe_write.h"
#include "comm/line.h"
#include "text/textops.h"
#include "print/print.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <array>
#include <chrono>
#include <cmath>
#include <QThread>
#include <cstdio>
#include <memory>

namespace morva {
namespace {

// Declared early because BatchHost reports through it ahead of the definition.
void out(FILE* f, const QString& s);

// No window, but the programs a run starts are started for real: a batch
// run must not report a program as started when it was not. Their output
// is theirs, not lines of the run; log-off and shut-down only when asked.
class BatchHost : public HeadlessHost {
public:
    // Stays false unless runBatch copies --allow-session here; sessionAllowed then refuses each
    // session request.
    bool allowSession = false;
    QString dialogAnswer;   // --dialog: the file every file dialog picks
    // Answers with the same path whatever the filter asks for. Without --dialog the request is
    // reported and ends like a dialog without a choice, as nobody could answer it.
    std::optional<QString> openFileDialog(const FileDialogRequest& r) override {
        if (!dialogAnswer.isEmpty()) return dialogAnswer;
        out(stderr, QStringLiteral("morva: a file dialog (") + r.filter +
                        QStringLiteral(") has no answer in batch mode: give --dialog PATH"));
        return std::nullopt;
    }
    // Open and save requests share the one answer, so a run that opens a file and later saves
    // through a dialog gets the same path twice.
    std::optional<QString> saveFileDialog(const FileDialogRequest& r) override { return openFileDialog(r); }
    // The window mode is not passed on; program, arguments and the place for a failure reason are.
    bool startProgram(const QString& program, const QStringList& args, WindowMode,
                      QString* why) override {
        return startOutsideProgram(program, args, why, ChildStreams::Discard);
    }
    // The timers of the "T" command tick for real; a run's yields serve them
    // as the window's would.
    Interp* in = nullptr;
    // Slot i belongs to TimerId(i), so ids must stay within 0 to kTimerCount - 1.
    std::array<QTimer, kTimerCount> timers;
    BatchHost() {
        // i is captured by value because the timer fires long after the loop has ended. The null
        // test on in is needed because the host exists before the interpreter, whose constructor
        // takes the host.
        for (int i = 0; i < kTimerCount; ++i)
            QObject::connect(&timers[size_t(i)], &QTimer::timeout, [this, i] {
                if (in) in->timerTick(TimerId(i));
            });
    }
    // The base class keeps its own record first, then the real timer starts. Starting a QTimer
    // that already runs restarts it with the new interval.
    void startIntervalTimer(TimerId id, int intervalMs) override {
        HeadlessHost::startIntervalTimer(id, intervalMs);
        timers[size_t(id)].start(intervalMs);
    }
    void stopIntervalTimer(TimerId id) override {
        HeadlessHost::stopIntervalTimer(id);
        timers[size_t(id)].stop();
    }
    // Slots run inside this call, in the middle of a program step. The deadline's slot may switch
    // the program off here, so the run state can differ after a yield.
    void yield() override {
        HeadlessHost::yield();
        QCoreApplication::processEvents();
    }
    // A refusal is reported on standard error and also returned through why, which may be null.
    bool sessionAllowed(const QString& command, QString* why) override {
        if (allowSession) return true;
        out(stderr, QStringLiteral("morva: %") + command +
                        QStringLiteral(" skipped: batch mode passes session requests on only with --allow-session"));
        if (why) *why = QStringLiteral("実行しない (--allow-session がない)");
        return false;
    }
};


// Writes UTF-8 whatever the locale, by length, so an embedded null character does not cut the
// line. An empty string gives a bare line end.
void out(FILE* f, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
}

// Read with fromLatin1, so the text must stay within Latin-1. It repeats option names by hand and
// has to follow the parser in runBatch.
const char* const kUsage =
    "usage: morva --batch [--engine] [--ini KEP.INI] [--allow-session] [--timeout SECONDS] "
    "[--dialog PATH] [--png OUT.png] [--data OUT.txt] [--mem OUT.txt] [--print-pdf OUT.pdf] FILE\n"
    "       morva --batch [--ini KEP.INI] --db SOURCE --db-table T [--db-field F|*] "
    "(--db-char QUERY | --db-field-search QUERY | --db-sql STATEMENT)";

// Returns the exit status for wrong options, which lets the parser leave with a single return
// statement.
int usage(const QString& why) {
    out(stderr, QStringLiteral("morva: ") + why);
    out(stderr, QString::fromLatin1(kUsage));
    return 2;
}

// On failure text is left untouched and why holds a complete message for the caller to print.
bool readProgram(const QString& path, QString& text, QString& why) {
    QFile f;
    // The comma expression sets the name before opening, all within the conditional. A lone "-"
    // opens standard input instead and needs no name.
    bool opened = path == QStringLiteral("-") ? f.open(stdin, QIODevice::ReadOnly)
                                             : (f.setFileName(path), f.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    // readAll returns what it got even when reading broke off, so the error state has to be asked
    // for separately; otherwise half a program could run.
    if (f.error() != QFileDevice::NoError) {
        why = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // Offsets count from the file's first byte, a byte-order mark included.
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    // The byte-order mark alone selects UTF-8; a UTF-8 file without one goes through the CP932
    // decoder.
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

// --print-pdf: the print window's job on FILE's text, into a PDF file.
int printBatch(Interp& in, const QString& text, const QString& file, const QString& pdf) {
    Workbench& w = in.w;
    print::load(in);
    w.pr.text = text;
    // Standard input has no file name, so the name is left empty rather than "-".
    w.pr.textName = file == QStringLiteral("-") ? QString() : file;
    QString why;
    const bool ok = print::printPdf(in, pdf, &why);
    // Both labels are reported before the result is tested, so they appear for a failed print too.
    out(stderr, QStringLiteral("LMssgPr: ") + w.pr.LMssgPr);
    out(stderr, QStringLiteral("LblPgA: ") + w.pr.LblPgA);
    if (!ok) {
        out(stderr, QStringLiteral("morva: cannot print ") + pdf + QStringLiteral(": ") + why);
        return 2;
    }
    return 0;
}

} // namespace

// Written out by hand and not derived from the parsers: a changed option in runBatch or
// runSearchBatch needs a change here as well.
QString usageText() {
    return QStringLiteral(
        "usage: morva [FILE]\n"
        "       morva --batch [--engine] [--ini KEP.INI] [--allow-session] [--timeout SECONDS]\n"
        "                     [--dialog PATH] [--png OUT.png] [--data OUT.txt] [--mem OUT.txt]\n"
        "                     [--print-pdf OUT.pdf] FILE\n"
        "       morva --batch --find TEXT [--replace TEXT --text-out OUT]\n"
        "                     [--area all|front|rear] [--ref N] [--limit N] [--code] [--case] FILE\n"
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
        "  --timeout SECONDS  end the run after that long (exit status 3)\n"
        "  --png OUT.png    write the picture box after the run\n"
        "  --data OUT.txt   write the data text after the run\n"
        "  --mem OUT.txt    write the memories after the run\n"
        "  --dialog PATH    the file every file dialog of the run picks (a send's file)\n"
        "  --print-pdf OUT.pdf  print FILE's text into a PDF with the print settings\n"
        "                   of the settings file, as the print window would; FILE is\n"
        "                   not run\n"
        "A pause (\"T*,\") or countdown (\"T%\") is waited for; a run left waiting only\n"
        "for a weekly or date timer ends, with a line on standard error. A halt that\n"
        "waits for a serial reception waits for it, until --timeout or at most 60 s.\n"
        "--batch --find searches FILE (CP932) as the search window would: one pass\n"
        "of search steps (a line per hit, then the totals), then the count:\n"
        "  --replace TEXT   replace every hit in the area and write the text to\n"
        "  --text-out OUT   (CP932, line ends kept)\n"
        "  --area AREA      all (default), front (1 .. --ref) or rear (--ref .. --limit)\n"
        "  --ref N          the reference position (default 1); --limit N the rear\n"
        "                   area's limit (default the length)\n"
        "  --code           TEXT is hexadecimal code points (00410042 is \"AB\")\n"
        "  --case           ignore letter case\n"
        "--batch --db SOURCE --db-table T [--db-field F|*] and one of --db-char QUERY,\n"
        "  --db-field-search QUERY, --db-sql STATEMENT searches a data file (SQLite,\n"
        "  CSV, MDB, DBF) or a server (postgresql://user@host:port/db, an ODBC text\n"
        "  DRIVER=...;..., a .DSN file) as the database window does: the SQL it ran\n"
        "  goes to standard error, the records to standard output as the data box\n"
        "  shows them.\n"
        "Standard output: the lines printed in the picture box; standard error: the\n"
        "labels Lbl2, Lbl3 and Lbl4. Exit status 0 after a normal end, 1 after an\n"
        "error report, 2 for wrong options or a FILE that cannot be read, 3 when\n"
        "--timeout ended the run.\n");
}

// Options are checked completely before FILE is read, and FILE is read before any state is built,
// so a wrong call ends with 2 and has no effects.
int runBatch(const QStringList& args) {
    // Search has its own option set, so the whole list is handed over before anything is parsed
    // here. With --find present, --engine is therefore refused as an unknown option.
    if (args.contains(QStringLiteral("--find"))) return runSearchBatch(args);
    bool engine = false, allowSession = false;
    QString png, data, mem, iniFile, file, timeoutText, pdf, dialog;
    bool haveFile = false;
    QString dbSource, dbTable, dbField, dbQuery;
    int dbModes = 0;
    dbcmd::Mode dbMode = dbcmd::Mode::Display;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--batch")) continue;
        // Points at the variable that receives the next argument, or is null when the option is
        // not one of these.
        QString* dbValue = a == QStringLiteral("--db")         ? &dbSource
                           : a == QStringLiteral("--db-table") ? &dbTable
                           : a == QStringLiteral("--db-field") ? &dbField
                                                               : nullptr;
        const bool dbQueryOpt = a == QStringLiteral("--db-char") || a == QStringLiteral("--db-field-search") ||
                                a == QStringLiteral("--db-sql");
        // The three query options share one string and one counter. --db-char A --db-sql B leaves
        // dbModes at 2, which the check after the loop refuses, whereas a repeated --png just
        // keeps its last value.
        if (dbQueryOpt) {
            dbValue = &dbQuery;
            ++dbModes;
            dbMode = a == QStringLiteral("--db-char")           ? dbcmd::Mode::CharSearch
                     : a == QStringLiteral("--db-field-search") ? dbcmd::Mode::FieldSearch
                                                                : dbcmd::Mode::Sql;
        }
        if (dbValue) {
            // The bound check keeps ++i inside the list. The value is taken as it stands, so a
            // query may itself begin with two dashes.
            if (i + 1 >= args.size()) return usage(a + QStringLiteral(" needs a value"));
            *dbValue = args[++i];
            continue;
        }
        if (a == QStringLiteral("--engine")) { engine = true; continue; }
        if (a == QStringLiteral("--allow-session")) { allowSession = true; continue; }
        QString* value = a == QStringLiteral("--png")    ? &png
                         : a == QStringLiteral("--data") ? &data
                         : a == QStringLiteral("--mem")  ? &mem
                         : a == QStringLiteral("--ini")  ? &iniFile
                         : a == QStringLiteral("--timeout") ? &timeoutText
                         : a == QStringLiteral("--print-pdf") ? &pdf
                         : a == QStringLiteral("--dialog") ? &dialog
                                                         : nullptr;
        if (value) {
            // Comparing the pointer tells which option is meant and so which wording fits.
            if (i + 1 >= args.size())
                return usage(a + (value == &timeoutText ? QStringLiteral(" needs a number of seconds")
                                                        : QStringLiteral(" needs a file name")));
            *value = args[++i];
            continue;
        }
        // A single "-" passes this test and is taken as the file name for standard input.
        if (a.startsWith(QStringLiteral("--"))) return usage(QStringLiteral("unknown option ") + a);
        if (haveFile) return usage(QStringLiteral("more than one program file"));
        file = a;
        haveFile = true;
    }
    // --db-field alone does not make a database run.
    const bool dbRun = !dbSource.isEmpty() || dbModes > 0 || !dbTable.isEmpty();
    if (dbRun) {
        if (haveFile) return usage(QStringLiteral("--db takes no program file"));
        if (dbSource.isEmpty()) return usage(QStringLiteral("--db SOURCE is missing"));
        if (dbModes != 1) return usage(QStringLiteral("give one of --db-char, --db-field-search, --db-sql"));
        // An SQL statement names its own tables, so the table is required for the two search modes
        // only.
        if (dbTable.isEmpty() && dbMode != dbcmd::Mode::Sql) return usage(QStringLiteral("--db-table is missing"));
    } else if (!haveFile) {
        return usage(QStringLiteral("no program file"));
    }
    // Zero stands for no time limit.
    double timeoutSec = 0;
    if (!timeoutText.isEmpty()) {
        bool ok = false;
        timeoutSec = timeoutText.toDouble(&ok);
        // Written as !(x > 0) so that NaN, for which each comparison is false, is refused along
        // with 0 and negative numbers. The upper bound gives at most 1e12 milliseconds, well
        // within the 64-bit result of llround.
        if (!ok || !(timeoutSec > 0) || timeoutSec > 1e9)
            return usage(QStringLiteral("--timeout needs a positive number of seconds, not ") + timeoutText);
    }

    QString text, why;
    if (!dbRun && !readProgram(file, text, why)) {
        out(stderr, QStringLiteral("morva: ") + why);
        return 2;
    }

    // The interpreter is built on the workbench and the host, so both are declared before it and
    // destroyed after it.
    auto wb = std::make_unique<Workbench>();
    wb->paths = AppPaths::fromEnvironment();
    BatchHost host;
    host.allowSession = allowSession;
    host.dialogAnswer = dialog;
    Interp in(*wb, host);
    // From here on timer ticks reach the interpreter.
    host.in = &in;
    TextOps ops(in);
    IniOps ini(in, ops);

    // The settings: --ini, else the user's KEP.INI, else the shipped one;
    // read only: batch mode writes nothing of its own into the user's folders.
    ini.readOnly = true;
    if (iniFile.isEmpty() && !QFile::exists(ini.iniPath)) ini.iniPath = wb->paths.shippedIni;
    if (!iniFile.isEmpty()) ini.iniPath = iniFile;
    // A file named with --ini is loaded even if it does not exist, so that a failure is reported
    // and ends with 2. A missing default file is passed over and the run continues without it.
    if (!iniFile.isEmpty() || QFile::exists(ini.iniPath)) {
        // Lines printed during loading must not mix with the program's own output; the handler is
        // replaced before the run.
        host.onPrintLine = [](const QString& line) { out(stderr, line); };
        if (!ini.INILoad()) {
            out(stderr, QStringLiteral("morva: settings file ") + ini.iniPath);
            return 2;
        }
        // The run loop below turns only while ErrStop is 0, so a value left by the load must not
        // carry over.
        wb->ErrStop = 0;
    }

    // Placed after the settings load because the print settings come from there.
    if (!pdf.isEmpty()) return printBatch(in, text, file, pdf);
    if (dbRun) {
        // The report's lines are not records: they go to standard error.
        host.onPrintLine = [](const QString& line) { out(stderr, line); };
        QString sql, records;
        const bool ok = dbcmd::batchQuery(in, dbSource, dbTable, dbField, dbMode, dbQuery, &sql, &records);
        // The SQL is shown even when the query failed, as long as some was built.
        if (!sql.isEmpty()) out(stderr, QStringLiteral("SQL: ") + sql);
        if (!sql.isEmpty() && !wb->db.SrcBinds.isEmpty())
            out(stderr, QStringLiteral("values: ") + wb->db.SrcBinds.join(QStringLiteral(" | ")));
        // Written without an added line end, so standard output holds exactly the records text.
        const QByteArray bytes = records.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        // A false result counts as an error only together with a set ErrStop; otherwise the
        // message in LMssg3 is shown and the status is 0.
        if (!ok && wb->ErrStop != 0) {
            out(stderr, QStringLiteral("morva: ") + wb->LastMsg);
            return 1;
        }
        if (!wb->db.LMssg3.isEmpty()) out(stderr, wb->db.LMssg3);
        return 0;
    }

    host.onPrintLine = [](const QString& line) { out(stdout, line); };
    host.setTfxText(text);
    // Loading FILE is not an edit, so the changed mark is cleared before the start.
    host.clearTfxChanged();

    // --timeout: Program Off when the time is up, served by the run's yields
    // or the wait below.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // timedOut is set first so that the loops below stop as soon as their event call returns.
    // ProgramOff is called only while a program is on.
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        in.stopAllTimers();
        if (wb->PgON > 0) in.ProgramOff();
    });
    // 1.5 seconds give 1500 ms; 0.0002 rounds to 0 ms, which fires at the first event processing.
    if (timeoutSec > 0) deadline.start(std::chrono::milliseconds(std::llround(timeoutSec * 1000)));

    // Reads the flag anew at each call, since ticks served by the event loop change it.
    const auto countdownOn = [&] { return wb->tm.on[size_t(TimerId::Countdown)]; };
    // The call can return with the program ended, halted or counting down; the loop below sorts
    // out which.
    if (engine) in.KepStDll_Click();
    else in.KepStVB_Click();
    // Unattended runs finish: a countdown or pause is waited for; a halt that
    // waits for the serial line keeps the events running (the receive timer,
    // the halt release) until a reception releases it, --timeout ends the run
    // or, without --timeout, a minute has passed; any other halt is shown and
    // resumed at once.
    auto halted = [&] { return wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0 && !wb->rc.AppEnd; };
    // Any one of the three conditions is enough. They are read anew on each turn because events
    // change the fields.
    auto waitsForLine = [&] {
        const CommState& m = wb->cm;
        return m.CmcRcvHLTOffSw == 1 || m.CmcHLTOff == 1 || (m.CmcON == comm::kOn && m.CmcRcvPhs == 4);
    };
    constexpr int64_t kLineWaitMs = 60000;
    while (!timedOut && wb->ErrStop == 0 && !wb->rc.AppEnd) {
        if (countdownOn()) {
            // Blocks until an event arrives, so the wait costs no processor time; the deadline is
            // a timer too and wakes it.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        if (wb->PgON != 0 && wb->HLTON != Halt::None) {
            out(stderr, QStringLiteral("Lbl2: ") + wb->lbl[Lbl2]);
            out(stderr, QStringLiteral("Lbl3: ") + wb->lbl[Lbl3]);
            if (waitsForLine()) {
                // With --timeout the minute's limit is lifted, because the deadline ends the wait.
                // Otherwise the wait ends 60000 ms from now.
                const int64_t until = timeoutSec > 0 ? INT64_MAX : Core::nowMs() + kLineWaitMs;
                // Remembers where the program halted. If a reception releases it and it halts
                // again further on, halted() is true once more, but the changed PgPt shows that
                // the first halt is over.
                const int32_t at = wb->PgPt;
                while (!timedOut && halted() && wb->PgPt == at && waitsForLine() && Core::nowMs() < until) {
                    // Handles pending events for at most 20 ms and does not wait for new ones; the
                    // short sleep after it keeps the loop from spinning.
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    QThread::msleep(5);
                }
                if (timedOut) break;
                if (!halted() || wb->PgPt != at) continue;   // a reception released it
                // The wait can also end because the line is no longer awaited while the halt
                // remains. The program is then resumed below without this message.
                if (Core::nowMs() >= until) out(stderr, QStringLiteral("morva: no serial reception within 60 s"));
            }
            // The click that started the program also resumes it, in the same engine.
            if (engine) in.KepStDll_Click();
            else in.KepStVB_Click();
            continue;
        }
        // Neither counting down nor halted: the program is over, or just weekly and date timers
        // are left.
        break;
    }
    // Settles timedOut: a deadline that fired during the closing steps would mark a finished run
    // as ended by time.
    deadline.stop();
    const auto& tm = wb->tm;
    // The messages are collected before the timers are switched off. After a timeout the deadline
    // has already stopped them.
    if (!timedOut && (tm.on[size_t(TimerId::Weekly)] || tm.on[size_t(TimerId::Date)])) {
        QStringList left;
        if (tm.on[size_t(TimerId::Weekly)]) left << tm.T3Mssg;
        if (tm.on[size_t(TimerId::Date)]) left << tm.T4Mssg;
        out(stderr, QStringLiteral("morva: batch mode does not wait for weekly or date timers: ") +
                        left.join(QStringLiteral(", ")) + QStringLiteral(" (switched off)"));
        in.stopAllTimers();
    }
    if (timedOut) out(stderr, QStringLiteral("morva: --timeout: the run was ended after ") + timeoutText +
                                  QStringLiteral(" s"));
    // What the line still has to send goes out before the end.
    comm::shutDown(in);
    // Flushed before the labels so that the printed lines come first when both streams share a
    // terminal or file.
    std::fflush(stdout);
    for (LabelId id : {Lbl2, Lbl3, Lbl4})
        out(stderr, QString::fromLatin1(labelName(id)) + QStringLiteral(": ") + wb->lbl[id]);

    // Each output is written on its own: one that fails keeps its old file
    // and does not stop the others.
    bool written = true;
    // Marks the whole run as failed but returns, so the remaining outputs are still tried.
    auto cannotWrite = [&](const QString& path, const QString& reason) {
        out(stderr, QStringLiteral("morva: cannot write ") + path + QStringLiteral(": ") + reason);
        written = false;
    };
    if (!png.isEmpty()) {
        QByteArray bytes;
        // The picture is encoded in memory first, so a failed encoding does not touch the existing
        // file.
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
    // The order sets the precedence: a run that timed out and also could not write its data
    // returns 2, not 3.
    if (!written) return 2;
    if (timedOut) return 3;
    if (wb->rc.AppEnd) return 0;
    // Only 10000 counts as an error report. Another value, such as the 32755 that the database
    // window sets for a cancelled file dialog, also ends the loop but returns 0.
    return wb->ErrStop == 10000 ? 1 : 0;
}

} // namespace morva
