// Excel workbooks (BIFF, .xls) through FreeXL: each worksheet with data
// becomes a table of its name, the first row giving the field names.
#include "db/database.h"
#include "db/import.h"
#include "base/numtext.h"

#include <QFile>
#include <freexl.h>

namespace morva::db {
namespace {

// Copies each non-empty worksheet of an .xls workbook into its own table of the given database. A
// sheet is read whole into memory first, because the column types are known only after its last
// cell has been seen; the header row, the types and the converted rows then go to createAndFill.
// The first error ends the import with false, and FreeXL codes are turned into the user's message
// here.
QString freexlError(int rc) {
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("ファイルが見つからない");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("メモリが足りない");
    case FREEXL_INVALID_CHARACTER: case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("文字コードを変換できない");
    case FREEXL_INVALID_CFBF_HEADER: case FREEXL_CFBF_INVALID_SIGNATURE: case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("XLS ファイルではない");
    default: return QStringLiteral("XLS ファイルが壊れている (FreeXL %1)").arg(rc);
    }
}

// Closes the workbook on every way out of importXls, including the many early returns. A null h
// means nothing was opened.
struct Handle {
    const void* h = nullptr;
    ~Handle() {
        if (h) freexl_close(h);
    }
};

// The order matters: std::max over a column's cells picks the widest kind. Cells 3 and 2.5 give
// Real; one text cell more gives Text.
enum Col { Empty, Int, Real, Text };

} // namespace

bool importXls(QSqlDatabase& db, const QString& path, QString* why) {
    auto fail = [&](const QString& t) {
        if (why) *why = t;
        return false;
    };
    Handle x;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &x.h);
    if (rc != FREEXL_OK) return fail(freexlError(rc));
    unsigned int info = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("パスワードで保護されたブックは読めない"));
    unsigned int sheets = 0;
    if (const int e = freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &sheets); e != FREEXL_OK)
        return fail(freexlError(e));
    int made = 0;
    for (unsigned short s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short cols = 0;
        int e = freexl_get_worksheet_name(x.h, s, &name);
        // FreeXL reads dimensions and cells from the active worksheet, so the selection must come
        // before both.
        if (e == FREEXL_OK) e = freexl_select_active_worksheet(x.h, s);
        if (e == FREEXL_OK) e = freexl_worksheet_dimensions(x.h, &rows, &cols);
        if (e != FREEXL_OK) return fail(freexlError(e));
        // Also guarantees that the header row cells[0] exists below.
        if (rows == 0 || cols == 0) continue;
        // Values as SQLite takes them; a column's type follows its cells.
        std::vector<QVariantList> cells(rows);
        std::vector<Col> kind(cols, Empty);
        for (unsigned int r = 0; r < rows; ++r) {
            cells[r].reserve(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                e = freexl_get_cell_value(x.h, r, c, &v);
                if (e != FREEXL_OK) return fail(freexlError(e));
                QVariant val;
                Col k = Empty;
                switch (v.type) {
                case FREEXL_CELL_INT: val = qlonglong(v.value.int_value); k = Int; break;
                case FREEXL_CELL_DOUBLE: val = v.value.double_value; k = Real; break;
                // FreeXL hands dates and times over as text, so one such cell makes its column
                // Text.
                case FREEXL_CELL_TEXT: case FREEXL_CELL_SST_TEXT: case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME: case FREEXL_CELL_TIME:
                    val = QString::fromUtf8(v.value.text_value);
                    k = Text;
                    break;
                default: break;
                }
                // Empty cells are appended too, as null values, so that index c stays the column
                // number in each row.
                cells[r] << val;
                // The header row is left out; its text would otherwise turn number columns into
                // Text.
                if (r > 0) kind[c] = std::max(kind[c], k);
            }
        }
        QStringList names, types;
        for (unsigned short c = 0; c < cols; ++c) {
            const QVariant& h = cells[0][c];
            names << (h.metaType().id() == QMetaType::Double ? numText(h.toDouble()) : h.toString());
            // A column with no values below the header is still Empty and becomes TEXT.
            types << (kind[c] == Int ? QStringLiteral("INTEGER") : kind[c] == Real ? QStringLiteral("REAL")
                                                                                   : QStringLiteral("TEXT"));
        }
        uniqueNames(names);
        // A sheet with only a header row gives no data rows, but its table is still created.
        std::vector<QVariantList> data(cells.begin() + 1, cells.end());
        // A text column keeps its numbers as the data box writes them.
        for (QVariantList& r : data)
            for (unsigned short c = 0; c < cols; ++c)
                if (kind[c] == Text && !r[c].isNull() && r[c].metaType().id() != QMetaType::QString)
                    r[c] = r[c].metaType().id() == QMetaType::Double ? numText(r[c].toDouble()) : r[c].toString();
        // The fallback number is the sheet's position in the workbook, skipped sheets included: s
        // = 2 gives "Sheet3".
        const QString table = name && *name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(s + 1);
        if (!createAndFill(db, table, names, types, data, why)) return false;
        ++made;
    }
    if (made == 0) return fail(QStringLiteral("データのあるシートがない"));
    return true;
}

} // namespace morva::db
