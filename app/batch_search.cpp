// Batch mode's search and replace: one pass of search steps over FILE, the
// count, and with --replace the whole replacement written to --text-out.
#include "app/batch.h"
#include "base/cp932.h"
#include "base/textfile.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "search/search.h"
#include "text/pages.h"

#include <QFile>
#include <cstdio>
#include <memory>

namespace morva {
namespace {

// Ends the line itself, so callers pass the text without a line end.
void line(FILE* f, const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fputc('\n', f);
}

// Shows the search options alone, since the other batch options are refused here.
int usage(const QString& why) {
    line(stderr, QStringLiteral("morva: ") + why);
    line(stderr, QStringLiteral("usage: morva --batch --find TEXT [--replace TEXT --text-out OUT] "
                                "[--area all|front|rear] [--ref N] [--limit N] [--code] [--case] FILE"));
    return 2;
}

} // namespace

// Wrong options, an unreadable FILE, a bad code list and a failed write give 2. A search without a
// hit still gives 0.
int runSearchBatch(const QStringList& args) {
    QString find, repl, areaName = QStringLiteral("all"), out, file, ref, limit;
    bool haveFind = false, haveRepl = false, code = false, ignoreCase = false, haveFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--batch") continue;
        if (a == u"--code") { code = true; continue; }
        if (a == u"--case") { ignoreCase = true; continue; }
        QString* value = a == u"--find"       ? &find
                         : a == u"--replace"  ? &repl
                         : a == u"--area"     ? &areaName
                         : a == u"--text-out" ? &out
                         : a == u"--ref"      ? &ref
                         : a == u"--limit"    ? &limit
                                              : nullptr;
        if (value) {
            if (i + 1 >= args.size()) return usage(a + QStringLiteral(" needs a value"));
            *value = args[++i];
            // The flags tell an empty value from a missing option: --replace with an empty text
            // removes the hits, while no --replace changes nothing.
            if (a == u"--find") haveFind = true;
            if (a == u"--replace") haveRepl = true;
            continue;
        }
        if (a.startsWith(QStringLiteral("--"))) return usage(QStringLiteral("unknown option ") + a);
        if (haveFile) return usage(QStringLiteral("more than one file"));
        file = a;
        haveFile = true;
    }
    if (!haveFile) return usage(QStringLiteral("no file"));
    if (!haveFind || find.isEmpty()) return usage(QStringLiteral("--find needs a text"));
    if (haveRepl && out.isEmpty()) return usage(QStringLiteral("--replace needs --text-out OUT"));
    // Maps the name to the number setArea takes; 2 marks an unknown name and is refused on the
    // next line.
    const int area = areaName == u"all" ? 0 : areaName == u"front" ? -1 : areaName == u"rear" ? 1 : 2;
    if (area == 2) return usage(QStringLiteral("--area is all, front or rear"));
    bool okRef = true, okLimit = true;
    const int refPos = ref.isEmpty() ? 1 : ref.toInt(&okRef);
    // 0 means that no limit was given. A typed 0 is refused below, because there the limit string
    // is not empty.
    const int limitPos = limit.isEmpty() ? 0 : limit.toInt(&okLimit);
    if (!okRef || refPos < 1 || !okLimit || (!limit.isEmpty() && limitPos < 1))
        return usage(QStringLiteral("--ref and --limit are character numbers from 1"));

    QFile f(file);
    if (!(file == u"-" ? f.open(stdin, QIODevice::ReadOnly) : f.open(QIODevice::ReadOnly))) {
        line(stderr, QStringLiteral("morva: cannot read ") + file + QStringLiteral(": ") + f.errorString());
        return 2;
    }
    const QByteArray bytes = f.readAll();
    const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
    // The byte-order mark decides the encoding, as for program files.
    const cp932::Decoded d = utf8 ? cp932::decodeUtf8(bytes) : cp932::decode(bytes);
    if (!d.ok) {
        line(stderr, file + (utf8 ? QStringLiteral(": not a UTF-8 text (byte offset ")
                                  : QStringLiteral(": not a CP932 text (byte offset ")) +
                         QString::number(d.badOffset) + QChar(')'));
        return 2;
    }

    auto wb = std::make_unique<Workbench>();
    HeadlessHost host;
    Interp in(*wb, host);
    SearchState& s = wb->sr;
    // The text as it stands: lone CRs and LFs are kept.
    wb->TFXAll = d.text;
    // Called after TFXAll is set, because the pages are made from that text.
    pages::firstPage(in);
    // Stands in for an open search window, as none exists here.
    s.loaded = s.visible = s.FSrchEnbl = true;
    s.replaceShown = haveRepl;
    s.findText = find;
    s.replaceText = repl;
    s.SrchSw = code ? 2 : 1;
    search::setArea(in, area);
    search::setCase(in, ignoreCase ? 1 : 0);
    s.ChNCrPt = refPos;
    if (limitPos > 0) {
        // Without --limit the switch keeps its initial value and the area's own default holds.
        s.SrRrArLmtSw = true;
        s.SrRrArLmtChN = limitPos;
    }
    // Checked before the first step, so that a bad list is reported with its reason instead of as
    // a search without hits.
    if (code) {
        const search::Code c = search::decodeCode(find);
        if (!c.ok) {
            line(stderr, QStringLiteral("morva: --find: ") + c.why);
            return 2;
        }
    }

    // One pass: every hit, then the totals (the step that wraps around).
    for (int steps = 0;; ++steps) {
        search::FndChPg(in);
        // The step found nothing or could not search; its message explains which, and the pass is
        // over.
        if (s.NoFnd || s.FndChr.isEmpty() || s.SrchIX) {
            line(stdout, s.message);
            break;
        }
        // The hit count starts again at 1 once the search wraps. With three hits, steps 0 to 2
        // print counts 1 to 3 and step 3 comes back to 1, which prints the totals. The test on
        // steps keeps the very first hit from ending the pass; a single hit ends it at step 1.
        if (steps > 0 && s.FndCnt == 1) {
            line(stdout, wb->L3Cptn);
            break;
        }
        line(stdout, s.message);
    }
    // Counted before the replacement, so the number refers to the text as read.
    search::countAll(in);
    line(stdout, s.message);
    if (!haveRepl) return 0;

    search::RplcAllTr(in);
    line(stdout, s.message);
    // Brings the pages back together in TFXAll, which is encoded next. Without it the replacements
    // might not reach the file.
    pages::gather(in);
    const cp932::Encoded e = cp932::encode(wb->TFXAll);
    // The whole text is encoded before OUT is opened, so a character without a code leaves an
    // existing file as it was. The index counts from 0, so index 4 is reported as character 5.
    if (!e.ok) {
        line(stderr, QStringLiteral("morva: cannot write ") + out +
                         QStringLiteral(": character %1 has no CP932 code").arg(e.badIndex + 1));
        return 2;
    }
    QString why;
    // Here 0 means success, unlike the bool results elsewhere.
    if (textfile::writeBytes(out, e.bytes, &why) != 0) {
        line(stderr, QStringLiteral("morva: cannot write ") + out + QStringLiteral(": ") + why);
        return 2;
    }
    return 0;
}

} // namespace morva
