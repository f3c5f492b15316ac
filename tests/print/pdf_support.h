/*
 * Runs the poppler command line tools as child processes and turns their printed output into page
 * and word structures that a test can measure. Both readers go through one launcher, which reports
 * a timeout or a non-zero exit as a test failure but still returns what was printed, so a caller
 * must cope with an empty or short result.
 */
#pragma once
// Reads a PDF back with poppler (pdfinfo, pdftotext -bbox): the page count
// and every word with its box in millimetres from the page's top-left.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace morva::test {

struct PdfWord {
    double x0, y0, x1, y1;   // mm
    QString text;
};
struct PdfPage {
    double width = 0, height = 0;   // mm
    std::vector<PdfWord> words;
};

inline bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString runTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // A tool that cannot be started fails here as well, since the wait then returns false. EXPECT
    // lets the function go on and return its output.
    EXPECT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& path) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // -1 marks output without a page count, which no real count can equal.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline std::vector<PdfPage> pdfWords(const QString& path) {
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    std::vector<PdfPage> pages;
    // PDF points are 1/72 inch, so a page 595 points wide becomes about 209.9 mm.
    const double mm = 25.4 / 72;
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // The piece after the last closing tag holds no page element and is skipped below.
    for (const QString& chunk : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch pm = pageRe.match(chunk);
        if (!pm.hasMatch()) continue;
        PdfPage page{pm.captured(1).toDouble() * mm, pm.captured(2).toDouble() * mm, {}};
        for (auto it = wordRe.globalMatch(chunk, pm.capturedEnd()); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            page.words.push_back({w.captured(1).toDouble() * mm, w.captured(2).toDouble() * mm,
                                  w.captured(3).toDouble() * mm, w.captured(4).toDouble() * mm, w.captured(5)});
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace morva::test
