// Replace-all over a 10 MB CP932 program text, through the same path as
// the search window (page model, count, replacement, page shown again),
// timed, and compared byte for byte with sed's replacement.
#include "base/cp932.h"
#include "base/textfile.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "search/search.h"
#include "text/pages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace morva;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt")), out = dir.filePath(QStringLiteral("out.txt"));
    QByteArray bytes;
    // Whole lines are added until the size reaches 10,000,000 bytes, so the text ends a little
    // beyond it and never inside a line. Each line holds "total" twice.
    for (int i = 0; bytes.size() < 10 * 1000 * 1000; ++i)
        bytes += cp932::encode(QStringLiteral("第%1行 アイウ total=N1+ソ表 値 total 漢字\r\n").arg(i)).bytes;
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    f.close();

    QElapsedTimer t;
    t.start();
    auto wb = std::make_unique<Workbench>();
    HeadlessHost host;
    Interp interp(*wb, host);
    const textfile::ReadResult r = textfile::read(in);
    wb->TFXAll = r.text;
    pages::firstPage(interp);
    const qint64 loaded = t.elapsed();
    SearchState& s = wb->sr;
    // No window is open here, so the state that the window would have filled in is set by hand
    // before the replacement runs.
    s.loaded = s.visible = s.replaceShown = true;
    s.findText = QStringLiteral("total");
    s.replaceText = QStringLiteral("合計値");
    t.restart();
    search::RplcAllTr(interp);
    const qint64 replaced = t.elapsed();
    t.restart();
    // The text is put together from the pages again before saving, since TFXAll is current only
    // after gathering; this counts towards the write time.
    pages::gather(interp);
    const textfile::WriteResult w = textfile::write(out, wb->TFXAll);
    const qint64 written = t.elapsed();
    if (w.fault) return 1;

    QProcess sed;
    sed.setStandardInputFile(in);
    // sed sees UTF-8, not CP932: the second byte of ソ and 表 in CP932 is 0x5C, the backslash, and
    // byte-wise tools can stumble over it.
    sed.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                     QStringLiteral("iconv -f CP932 -t UTF-8 | sed 's/total/合計値/g' | iconv -f UTF-8 -t CP932")});
    sed.waitForFinished(120000);
    QFile o(out);
    o.open(QIODevice::ReadOnly);
    const bool same = o.readAll() == sed.readAllStandardOutput();
    std::printf("replace-all, 10 MB CP932 text (%lld bytes, %s): read and page %lld ms, "
                "replace-all %lld ms, gather and write %lld ms; equals sed: %s\n",
                (long long)bytes.size(), s.message.toUtf8().constData(), (long long)loaded,
                (long long)replaced, (long long)written, same ? "yes" : "NO");
    // The exit code follows the comparison alone, so a slow run still succeeds and a differing
    // byte does not.
    return same ? 0 : 1;
}
