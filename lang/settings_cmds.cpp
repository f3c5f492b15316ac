// The settings command "#": a five-character name, a numeric value from X or
// a text written after the name. Only the live settings change.
#include "lang/interp.h"
#include "lang/print_cmds.h"
#include "lang/iniops.h"
#include "comm/line.h"
#include "db/dbset.h"
#include "base/numtext.h"
#include "graphics/graph.h"
#include "text/pages.h"
#include "text/textops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morva {
namespace {

// Changes one live setting by name and carries the new value to the parts that use it, such as the
// picture, the text look, the dialog folders or the line. SetTmp handles the names that take their
// value from X and passes any other name on to SetTmpCh, which reads a text from the program at
// PgPt. Both finish by showing the result in Lbl2, with a copy in L2Cptn, and by calling
// optionsChanged, though several branches return before that. A report leaves at once, in most
// branches before the setting is touched.
const QString kSetTmp = QStringLiteral("SetTmp");
const QString kSetTmpCh = QStringLiteral("SetTmpCh");

QString hexText(uint32_t v) { return QString::number(v, 16).toUpper(); }

// The colour branch of SetTmp treats the last of these names as its plain else, so a name added
// here without a test of its own there would set PLClr.
bool isColourName(const QString& n) {
    return n == u"TFClr" || n == u"TBClr" || n == u"PFClr" || n == u"PBClr" || n == u"PLClr";
}

} // namespace

void Interp::SetTmp(const QString& name) {
    Settings& s = w.set;
    const double x = w.X();
    const int32_t v = int32_t(std::nearbyint(x));   // the caller checked the range
    // Widened before the absolute value is taken, because the magnitude of the smallest int32_t
    // does not fit in 32 bits. Colours, style codes and timer intervals use this magnitude, so
    // their sign is ignored.
    const int64_t av = std::llabs(int64_t(v));
    auto show = [&](const QString& t) {
        setLbl(Lbl2, t);
        w.tx.L2Cptn = t;
    };
    auto shown = [&](const QString& value) { show(name + QStringLiteral(" = ") + value); };

    if (name == u"PgStP") {
        // No text is built here: L2Cptn takes over what Lbl2 holds after the call, which keeps the
        // two alike.
        setStartOption(v);
        w.tx.L2Cptn = w.lbl[Lbl2];
    } else if (name == u"OtCnt") {
        s.OtCnt = std::clamp(v, 1, 100000);
        // The register cell mirrors the clamped setting, so both must change together; X = 0 gives
        // 1 in each.
        w.IntReg[kep::cell::Quota] = s.OtCnt;
        shown(QString::number(s.OtCnt));
    } else if (name == u"TxtEx") {
        // The order matters: gather runs while TxtEx still has the old size, and cutPage after the
        // new one is stored. With TFXPage at -1 nothing is cut; otherwise the page passed on is at
        // least 1.
        pages::gather(*this);
        s.TxtEx = std::clamp(v, 1000, 30000);
        h.yield();
        if (w.tx.TFXPage != -1) pages::cutPage(*this, std::max(w.tx.TFXPage, 1), false);
        shown(QString::number(s.TxtEx));
    } else if (name == u"ScrGX" || name == u"ScrGY") {
        // NaN needs its own case, since clamp finds it neither below nor above the bounds and
        // would return it unchanged.
        const double g = std::isnan(x) ? 0.1 : std::clamp(x, 0.1, 10.0);
        (name == u"ScrGX" ? s.ScrGX : s.ScrGY) = g;
        shown(numText(g));
    } else if (isColourName(name)) {
        // Tested on the magnitude, so X = -255 is accepted and shown as FF.
        if (av > 0xFFFFFF) return err(QStringLiteral("16M色(0～FFFF) "), kErMsg, kSetTmp);
        const uint32_t c = uint32_t(av);
        if (name == u"TFClr" || name == u"TBClr") {
            (name == u"TFClr" ? s.TFClr : s.TBClr) = c;
            TextOps(*this).applyLook();
        } else if (name == u"PFClr") {
            s.PFClr = c;
            w.pic.foreColor = c;
            // The pen colour lives in three places: the setting, the picture and this cell. PLClr
            // below likewise has its copy in cell 10.
            w.GrfCell[0] = c;
        } else if (name == u"PBClr") {
            s.PBClr = c;
            w.pic.setBackColor(c);
        } else {
            s.PLClr = c;
            w.GrfCell[10] = c;
        }
        shown(hexText(c));
    } else if (name == u"TFnSz") {
        // Takes X itself, not the rounded v, so that a size such as 10.5 keeps its fraction.
        s.TFnSz = x;
        TextOps(*this).applyLook();
        shown(numText(x));
    } else if (name == u"TFnOt" || name == u"PFnOt") {
        // Too large a code falls back to 0 without a report: 1111 is kept, 1112 becomes 0.
        const int32_t code = av < 1112 ? int32_t(av) : 0;
        if (name == u"TFnOt") {
            s.TFnOt = code;
            TextOps(*this).applyLook();
        } else {
            s.PFnOt = code;
            w.pic.setFontStyles(code);
        }
        shown(QString::number(code));
    } else if (name == u"PXYSz" || name == u"PGrSz") {
        const int32_t width = std::clamp(v, 1, 1000);
        if (name == u"PXYSz") {
            s.PXYSz = width;
        } else {
            s.PGrSz = width;
            w.pic.drawWidth = width;
        }
        shown(QString::number(width));
    } else if (name == u"PFnSz") {
        s.PFnSz = x;
        w.pic.setFont(s.PFnNm, s.PFnSz);
        shown(numText(x));
    } else if (name == u"PrFSE") {
        LineFontState& f = w.lf;
        const int32_t n = std::clamp(v, 1, 50000);
        // One entry more than asked for, because entry 0 holds the current text font: X = 3 gives
        // entries 0 to 3. Fonts set earlier by "PrFnt" are discarded.
        f.fonts.assign(size_t(n) + 1, LineFont{});
        f.fonts[0] = LineFont{s.TFnNm, s.TFClr, s.TFnSz, s.TFnOt};
        f.firstLine = std::max(w.MMmry[0], 1);
        f.on = true;
        f.LFntLn = QStringLiteral("設定ＯＮ");
    } else if (name == u"PrFnt") {
        LineFontState& f = w.lf;
        // Before any "PrFSE" the table has entry 0 only, made here.
        if (f.fonts.empty()) f.fonts.assign(1, LineFont{});
        // The table does not grow here; with entries 0 to 3, X = 7 writes entry 3.
        const int32_t k = std::clamp(v, 0, int32_t(f.fonts.size()) - 1);
        f.fonts[size_t(k)] = LineFont{s.TFnNm, s.TFClr, s.TFnSz, s.TFnOt};
        show(QStringLiteral("フォントを設定"));
    } else if (name == u"TmDfT" || name == u"TdDfT" || name == u"TwDfT") {
        // Out-of-range intervals are moved to the nearest bound: 0 becomes 10, and -500 counts as
        // 500.
        const int32_t t = int32_t(std::clamp<int64_t>(av, 10, 65530));
        (name == u"TmDfT" ? s.TmDfT : name == u"TdDfT" ? s.TdDfT : s.TwDfT) = t;
        shown(QString::number(t));
    } else if (name == u"XYPtM" || name == u"XYPtC") {
        // Too many digits are reported and the old value stays, whereas anything below 1 is
        // quietly raised to 1.
        if (v > 15) return err(QStringLiteral("位置表示の桁は15まで"), kErMsg, kSetTmp);
        const int32_t d = std::max(v, 1);
        (name == u"XYPtM" ? s.XYPtM : s.XYPtC) = d;
        shown(QString::number(d));
    } else if (name == u"HltCr") {
        setHaltCursor(v);
        shown(s.HltCr ? QStringLiteral("HLT位置") : QStringLiteral("制御しない"));
    } else if (name == u"EndCr") {
        // Any value but 0 and 1, negative ones included, counts as 2.
        setEndCursor(v == 0 || v == 1 ? v : 2);
        // The third text is written without blanks, as it always was.
        show(s.EndCr == 0   ? QStringLiteral("EndCr = 制御しない")
             : s.EndCr == 1 ? QStringLiteral("EndCr = スタート位置")
                            : QStringLiteral("EndCr=終了位置"));
    } else if (name == u"KepRc") {
        setClipboardRecord(v);
        show(QStringLiteral("KepRc=") + QString::number(s.KepRc));
    } else if (name == u"PctrR") {
        s.PctrR = v ? 1 : 0;
        w.pic.setAutoRedraw(s.PctrR != 0);
        show(QStringLiteral("PctrR=") + QString::number(s.PctrR));
    } else if (name.size() == 5 && (name.startsWith(QStringLiteral("CrsJ")) || name.startsWith(QStringLiteral("CrsG")) ||
                                    name.startsWith(QStringLiteral("CrsR"))) &&
               isDigit(name[4].unicode())) {
        // The test above admits a digit as the fifth character, which keeps the index within 0 to
        // 9: "CrsR3" stores v in CrsR[3]. No label is written for these names.
        const size_t d = size_t(name[4].unicode() - u'0');
        const QChar kind = name[3];
        (kind == u'J' ? s.CrsJ : kind == u'G' ? s.CrsG : s.CrsR)[d] = v;
    } else {
        // SetTmpCh calls optionsChanged itself where it is due, so the call below is skipped.
        SetTmpCh(name);
        return;
    }
    h.optionsChanged();
}

// PgPt must stand just before the text argument, as the scan starts one character further on. The
// text is read completely before the name is looked at, so an unknown name is found at the very
// end.
void Interp::SetTmpCh(const QString& name) {
    Settings& s = w.set;
    RecordState& r = w.rc;
    // Key text is read by other rules: blanks after the opening character belong to it, and an
    // empty text is accepted and clears the setting.
    const bool keys = name == u"SndKy";

    // 1. The character after the blanks decides the form of the text.
    ++w.PgPt;
    while (at(w.PgPt) == u' ') ++w.PgPt;
    const int32_t errPos = w.PgPt;
    const char16_t form = at(w.PgPt);
    auto badForm = [&] {
        // Moves back to the form character, since PgPt may already be past the text when the name
        // proves unknown.
        w.PgPt = errPos;
        err(QStringLiteral("#_"), kErMsg, kSetTmpCh);
    };
    QString t;
    if (form == u'J') {
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return;
        const double k = std::nearbyint(w.NmbrVal);
        // Written as a negated range so that NaN fails too. The number is rounded first: 22000.4
        // still reads cell 22000.
        if (!(k >= 0 && k <= 22000)) return err(QStringLiteral("#"), QStringLiteral("JEr"), kSetTmpCh);
        t = r.JMmry[size_t(k)];
        if (t.isEmpty())
            return err(QStringLiteral("#   J") + QString::number(int32_t(k)) + QStringLiteral(" に文字列がない"),
                       kErMsg, kSetTmpCh);
    } else if (form == u'[') {
        ChrTr(1, keys ? 0 : 1, u"]", LineEnd::Er, keys ? EndMode::E : EndMode::ED);
        if (w.ErrStop) return;
        t = r.ArgText;
    } else if (form == u';') {
        ChrTrL(1, keys ? 0 : 1, keys ? EndMode::E : EndMode::ED);
        if (w.ErrStop) return;
        t = r.ArgText;
    } else {
        return badForm();
    }

    auto show = [&](const QString& m) {
        setLbl(Lbl2, m);
        w.tx.L2Cptn = m;
    };
    auto shown = [&] { show(name + QStringLiteral(" = ") + t); };
    TextState& tx = w.tx;

    if (name == u"TxFDr") {
        s.TxFDr = t;
        // The dialogs work from their own folder fields, so a new folder setting has to be copied
        // there as well; the other folder names below do the same.
        tx.dirF5 = t;
        tx.TxtBoxFDr = t;
    } else if (name == u"PrgDr") {
        s.PrgDr = t;
        tx.dirF7 = t;
        tx.TxtBoxFDr = t;
    } else if (name == u"DtFDr") {
        s.DtFDr = t;
        tx.dirMem = tx.dirData = tx.dirPic = t;
    } else if (name == u"DtBDr") {
        s.DtBDr = t;
        tx.dirDb = t;
    } else if (name == u"TmpDr") {
        s.TmpDr = t;
        // Shown before the test, so that anything the test writes to the label is not overwritten.
        shown();
        // The folder stays set when the test fails.
        TextOps text(*this);
        IniOps ini(*this, text);
        ini.SetTmpCh(kSetTmpCh);
        return;
    } else if (name == u"SndKy") {
        s.SndKy = t;
    } else if (name == u"TFnNm") {
        s.TFnNm = t;
        TextOps(*this).applyLook();
    } else if (name == u"PFnNm") {
        s.PFnNm = t;
        w.pic.setFont(s.PFnNm, s.PFnSz);
    } else if (name == u"CmSet" || name == u"CmCnt" || name == u"CmTxE" || name == u"CmHOf" ||
               name == u"ATMCM" || name == u"ATMDM" || name == u"CmcBT") {
        if (name == u"CmTxE" && t.isEmpty()) return;
        QString& field = name == u"CmSet"   ? s.CmSet
                         : name == u"CmCnt" ? s.CmCnt
                         : name == u"CmTxE" ? s.CmTxE
                         : name == u"CmHOf" ? s.CmHOf
                         : name == u"ATMCM" ? s.ATMCM
                         : name == u"ATMDM" ? s.ATMDM
                                            : s.CmcBT;
        field = t;
        // The line checks and applies its settings at once (a bad CmcBT
        // gets its initial value back).
        comm::settingChanged(*this, name);
        // After a report the label is left alone, and optionsChanged is not called.
        if (w.ErrStop) return;
        if (name == u"CmcBT") {
            // The table is a key: never shown.
            show(name + QStringLiteral(" = ") + QString(t.size(), QChar('*')));
            return;
        }
    } else if (name == u"MDtRc") {
        // The text is stored after it parsed; a refused one leaves the old MDtRc in place.
        if (!prnt::MDtRcTr(*this, t)) return;
        s.MDtRc = t;
    } else if (name == u"DBSet") {
        // Applied at once; a bad field is this command's report, and the
        // setting keeps its last good line.
        if (!db::DBSetTr(*this, t, kSetTmpCh)) return;
        s.DBSet = t;
    } else if (name == u"CrsMv") {
        QString word;
        if (t == u"G") {
            s.CrsMv = t;
            show(QStringLiteral("CrsMv = 行数(テキストの最前を基準)"));
            word = QStringLiteral("行数");
        } else if (t == u"R") {
            s.CrsMv = t;
            show(QStringLiteral("CrsMv = 列数(行の最前を基準)"));
            word = QStringLiteral("列数");
        } else {
            // Any text other than exactly "G" or "R" selects "J", a lower-case "g" included.
            s.CrsMv = QStringLiteral("J");
            show(QStringLiteral("CrsMv = 字数(テキストの最前を基準)"));
            word = QStringLiteral("字数");
        }
        setLbl(LCrMv, word);
        return;
    } else if (name == u"ExctF") {
        // This name fills a cell of memory A instead of a setting, and X picks the cell: X = 12
        // with the text "ls" shows "ExctF12=ls".
        const double k = std::nearbyint(w.X());
        if (!(k >= 0 && k <= 1000)) return err(QStringLiteral("#"), QStringLiteral("AEr"), kSetTmpCh);
        r.AMmry[size_t(k)] = t;
        show(QStringLiteral("ExctF") + QString::number(int32_t(k)) + QStringLiteral("=") + t);
        return;
    } else {
        return badForm();
    }
    shown();
    h.optionsChanged();
}

} // namespace morva
