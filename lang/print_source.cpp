/*
 * Prepares the text for printing through the shared state w.pr. Selecting a line cuts it out at
 * that moment, keeps it in oneLine and makes it the source; takePrintSource later copies what the
 * source stands for into text and textName. Program text is gathered from the pages before it is
 * read, as it may be stale otherwise.
 */
#include "lang/print_source.h"
#include "base/workbench.h"
#include "text/pages.h"

namespace morva {

void takePrintSource(Core& in) {
    Workbench& w = in.w;
    PrintState& p = w.pr;
    switch (p.source) {
    case PrintSource::Program:
        pages::gather(in);
        p.text = w.TFXAll;
        p.textName = w.tx.TFXFilePath;
        break;
    case PrintSource::TxtM0: case PrintSource::TxtM1: case PrintSource::TxtM2: case PrintSource::TxtM3: {
        // The four TxtM enumerators must stay consecutive and in order, because their distance
        // from TxtM0 is the index.
        const size_t n = size_t(int(p.source) - int(PrintSource::TxtM0));
        p.text = w.TxtM[n];
        p.textName = w.TxtMName[n].isEmpty() ? QStringLiteral("TxtM%1").arg(n) : w.TxtMName[n];
        break;
    }
    case PrintSource::DataBox:
        p.text = pages::dataWhole(in);
        p.textName = w.rc.DtTxName.isEmpty() ? QStringLiteral("DtTxtBx") : w.rc.DtTxName;
        break;
    case PrintSource::OneLine:
        p.text = p.oneLine;
        p.textName = w.tx.TFXFilePath;
        break;
    }
}

void selectPrintLine(Core& in) {
    Workbench& w = in.w;
    pages::gather(in);
    const QString& all = w.TFXAll;
    const int caret = std::clamp(pages::wholeCaret(in), 0, int(all.size()));
    // The search starts before the caret, so a caret standing right at a break still belongs to
    // the line it ends. Caret 0 is kept apart because Qt takes a start of -1 as the last
    // character.
    qsizetype from = caret > 0 ? all.lastIndexOf(QChar(u'\r'), caret - 1) : -1;
    from = from < 0 ? 0 : from + 1;
    // Steps over the second half of a CR LF pair: in "ab\r\ncd" with the caret at 5, from goes 3,
    // then 4, and the line is "cd".
    if (from < all.size() && all[from] == QChar(u'\n')) ++from;
    qsizetype to = all.indexOf(QChar(u'\r'), from);
    if (to < 0) to = all.size();
    w.pr.oneLine = all.mid(from, to - from);
    w.pr.source = PrintSource::OneLine;
    w.pr.LMssgPr = QStringLiteral("１行選択  ") + w.pr.oneLine.left(40);
    in.h.printChanged();
}

} // namespace morva
