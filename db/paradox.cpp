// Paradox tables (.db) through pxlib. The header is checked here first, so
// a ".db" of any other kind never reaches the library.
#include "db/database.h"
#include "db/import.h"
#include "base/cp932.h"

#include <QFile>
#include <QFileInfo>
// The header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace morva::db {
namespace {

// pxlib calls this with the QString that PX_new3 was given. Warnings are dropped and the first
// real error is kept, so later ones do not cover up the cause.
void onError(pxdoc_t*, int level, const char* msg, void* data) {
    auto* errors = static_cast<QString*>(data);
    if (level == PX_Warning || !errors->isEmpty()) return;
    *errors = QString::fromLocal8Bit(msg).trimmed();
}

// Owns the pxlib document, so that each early return in importParadox releases it. open is set
// only after PX_open_file succeeds, as there is nothing to close before that.
struct Doc {
    pxdoc_t* p = nullptr;
    bool open = false;
    ~Doc() {
        if (!p) return;
        if (open) PX_close(p);
        PX_delete(p);
    }
};

// Field texts come in the table's code page: UTF-8 when pxlib could convert
// them, else the bytes as they are (CP932 is what this system writes).
QString text(const char* s, int len, bool utf8) {
    if (!s) return QString();
    // A negative len means the text ends at a NUL. With a length given, a short value can be
    // padded with NULs, so the cut below serves both cases.
    QByteArray b(s, len >= 0 ? len : qsizetype(strlen(s)));
    const qsizetype z = b.indexOf('\0');
    if (z >= 0) b.truncate(z);
    if (utf8) return QString::fromUtf8(b);
    const cp932::Decoded d = cp932::decode(b);
    // Latin-1 has a character for each byte, so this last resort cannot fail.
    return d.ok ? d.text : QString::fromLatin1(b);
}

} // namespace

bool isParadoxFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(0x58);
    // Refuses a short file before the lambdas below index into h.
    if (h.size() < 0x58) return false;
    auto u8 = [&](int o) { return int(uchar(h[o])); };
    // Two-byte numbers have the low byte first: 00 08 gives 0x0800, which is 2048.
    auto u16 = [&](int o) { return u8(o) | u8(o + 1) << 8; };
    const int recordSize = u16(0), headerSize = u16(2), type = u8(4), blocks = u8(5), fields = u16(0x21),
              version = u8(0x39);
    return recordSize > 0 && headerSize >= 0x58 && headerSize <= f.size() && (type == 0 || type == 2) &&
           QList<int>{1, 2, 3, 4, 8, 16, 32}.contains(blocks) && fields > 0 && fields < 256 && version >= 3 &&
           version <= 12;
}

// Reads all records into memory and hands them to createAndFill at the end. Nothing is written to
// db before the last record has been read, so an unreadable one leaves db as it was. why may be
// null.
bool importParadox(QSqlDatabase& db, const QString& table, const QString& path, QString* why) {
    auto fail = [&](const QString& t) {
        if (why) *why = t;
        return false;
    };
    if (!isParadoxFile(path)) return fail(QStringLiteral("Paradox のテーブルではない"));
    // Declared before d and so destroyed after it: pxlib holds a pointer to this string for as
    // long as the document lives.
    QString errors;
    Doc d;
    d.p = PX_new3(onError, nullptr, nullptr, nullptr, &errors);
    if (!d.p) return fail(QStringLiteral("メモリが足りない"));
    if (PX_open_file(d.p, QFile::encodeName(path).constData()) < 0)
        return fail(QStringLiteral("Paradox のテーブルを開けない: ") + errors);
    d.open = true;
    // pxlib reads the blocks a cut file lacks as if they were there.
    const pxhead_t* h = d.p->px_head;
    // Widened to 64 bits so that the product cannot overflow int. A header of 2048 bytes and 3
    // blocks of 4 * 1024 need 14336 bytes; a shorter file is refused.
    if (!h || qint64(h->px_headersize) + qint64(h->px_fileblocks) * h->px_maxtablesize * 1024 > QFileInfo(path).size())
        return fail(QStringLiteral("Paradox のテーブルが途中で切れている"));
    // Memo and graphic fields live in a .MB file beside the table.
    const QFileInfo fi(path);
    // Where file names mind case, the ending can be spelled in any of these ways; the first one
    // found is used.
    for (const char* ext : {".MB", ".mb", ".Mb"}) {
        const QString mb = fi.path() + QChar('/') + fi.completeBaseName() + QString::fromLatin1(ext);
        if (QFileInfo::exists(mb)) {
            PX_set_blob_file(d.p, QFile::encodeName(mb).constData());
            break;
        }
    }
    // Remembered because it decides how text() reads the values later on.
    const bool utf8 = PX_set_targetencoding(d.p, "UTF-8") >= 0;
    // onError ignores new messages while an old one is kept, so a leftover from the steps above
    // would hide why a record could not be read.
    errors.clear();
    const int nf = PX_get_num_fields(d.p), nr = PX_get_num_records(d.p);
    pxfield_t* pf = PX_get_fields(d.p);
    if (nf <= 0 || !pf || nr < 0) return fail(QStringLiteral("Paradox のテーブルが壊れている"));
    QStringList names, types;
    for (int i = 0; i < nf; ++i) {
        // Names are decoded as CP932, or else Latin-1, whatever utf8 says; that flag is for the
        // values.
        names << text(pf[i].px_fname, -1, false);
        // One type is added for each name, and it should suit the QVariant that the record loop
        // below makes for the same field kind.
        switch (pf[i].px_ftype) {
        case pxfShort: case pxfLong: case pxfAutoInc: case pxfLogical: types << QStringLiteral("INTEGER"); break;
        case pxfNumber: case pxfCurrency: types << QStringLiteral("REAL"); break;
        case pxfBLOb: case pxfOLE: case pxfGraphic: case pxfBytes: types << QStringLiteral("BLOB"); break;
        case pxfDate: case pxfTime: case pxfTimestamp: case pxfBCD: case pxfAlpha: case pxfMemoBLOb: case pxfFmtMemoBLOb:
            types << QStringLiteral("TEXT");
            break;
        default: types << QStringLiteral("TEXT"); break;
        }
    }
    uniqueNames(names);
    // Each field is read from the raw record: the library's getters tell an
    // empty field (NULL) from a zero, which its record values do not.
    const int size = PX_get_recordsize(d.p);
    // The record loop steps through buf by these same widths, so a sum within the record size
    // keeps its pointer inside the buffer.
    int width = 0;
    for (int i = 0; i < nf; ++i) width += pf[i].px_flen;
    if (size <= 0 || width > size) return fail(QStringLiteral("Paradox のテーブルが壊れている"));
    const bool blobs = PX_has_blob_file(d.p) > 0;
    QByteArray buf(size, '\0');
    // Takes over memory that pxlib allocated: the value is copied, then released through the
    // document's own free, so v must not be used afterwards. Bytes need their true length, while
    // text may pass -1 and end at its NUL.
    auto take = [&](char* v, int n, bool bytes) {
        QVariant out;
        if (v) {
            out = bytes ? QVariant(QByteArray(v, n)) : QVariant(text(v, n, utf8));
            d.p->free(d.p, v);
        }
        return out;
    };
    std::vector<QVariantList> rows;
    rows.reserve(size_t(nr));
    for (int r = 0; r < nr; ++r) {
        if (!PX_get_record(d.p, r, buf.data())) return fail(QStringLiteral("レコード %1 を読めない: ").arg(r + 1) + errors);
        QVariantList row;
        int off = 0;
        for (int i = 0; i < nf; ++i) {
            char* at = buf.data() + off;
            const int len = pf[i].px_flen;
            // Fields lie back to back: widths 10, 4 and 8 start at 0, 10 and 14. The step is taken
            // before the switch, so an empty field still leaves the next one in place.
            off += len;
            QVariant val;
            long l = 0;
            short sh = 0;
            char b = 0;
            double x = 0;
            char* v = nullptr;
            switch (pf[i].px_ftype) {
            case pxfShort:
                // Here and below, a result above 0 means there is a value; otherwise val stays an
                // invalid QVariant, which Qt binds as NULL.
                if (PX_get_data_short(d.p, at, len, &sh) > 0) val = qlonglong(sh);
                break;
            case pxfLong: case pxfAutoInc:
                if (PX_get_data_long(d.p, at, len, &l) > 0) val = qlonglong(l);
                break;
            case pxfLogical:
                if (PX_get_data_byte(d.p, at, len, &b) > 0) val = qlonglong(b ? 1 : 0);
                break;
            case pxfNumber: case pxfCurrency:
                if (PX_get_data_double(d.p, at, len, &x) > 0) val = x;
                break;
            case pxfDate:
                if (PX_get_data_long(d.p, at, len, &l) > 0) {
                    int y = 0, m = 0, dd = 0;
                    // Dates are counted in days with 1 as 0001-01-01, and the sum gives the serial
                    // day number the function takes. 730120 becomes 2451545, which is 2000-01-01.
                    PX_SdnToGregorian(l + 1721425, &y, &m, &dd);
                    val = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QChar('0')).arg(m, 2, 10, QChar('0')).arg(dd, 2, 10, QChar('0'));
                }
                break;
            case pxfTime:
                if (PX_get_data_long(d.p, at, len, &l) > 0) {
                    // The time is in milliseconds, and the fraction of a second is dropped:
                    // 45296000 gives 45296 seconds, written 12:34:56.
                    const long t = l / 1000;
                    val = QStringLiteral("%1:%2:%3").arg(t / 3600, 2, 10, QChar('0')).arg(t / 60 % 60, 2, 10, QChar('0'))
                              .arg(t % 60, 2, 10, QChar('0'));
                }
                break;
            case pxfTimestamp:
                if (PX_get_data_double(d.p, at, len, &x) > 0) {
                    if (char* t = PX_timestamp2string(d.p, x, "Y-m-d H:i:s")) {
                        val = QString::fromLatin1(t);
                        // The string was allocated by pxlib as well, so it goes back the same way
                        // as in take.
                        d.p->free(d.p, t);
                    }
                }
                break;
            case pxfBCD:
                if (PX_get_data_bcd(d.p, reinterpret_cast<unsigned char*>(at), pf[i].px_fdc, &v) > 0) val = take(v, -1, false);
                break;
            case pxfBytes:
                // Kept as raw bytes of the full width, since zero bytes are data here and text()
                // would cut at the first.
                if (PX_get_data_bytes(d.p, at, len, &v) > 0) val = take(v, len, true);
                break;
            case pxfMemoBLOb: case pxfFmtMemoBLOb: case pxfBLOb: case pxfOLE: case pxfGraphic: {
                // Their data live in the .MB file; without it they stay empty.
                int mod = 0, got = 0;
                // got is the length of the data read, not the width of the field in the record.
                // The two memo kinds become text and the others stay bytes, in line with the types
                // chosen above.
                if (blobs && PX_get_data_blob(d.p, at, len, &mod, &got, &v) > 0 && v)
                    val = take(v, got, pf[i].px_ftype != pxfMemoBLOb && pf[i].px_ftype != pxfFmtMemoBLOb);
                break;
            }
            // pxfAlpha lands here together with kinds not named above, which matches their TEXT
            // type.
            default:
                if (PX_get_data_alpha(d.p, at, len, &v) > 0) val = take(v, -1, false);
                break;
            }
            row << val;
        }
        rows.push_back(row);
    }
    return createAndFill(db, table, names, types, rows, why);
}

} // namespace morva::db
