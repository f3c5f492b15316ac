#pragma once
// State of the database window: the open source, the table and field in
// view, the settings line DBSet as applied, and the query symbols.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace morva {

// How a source is served on this system.
enum class DbBackend : uint8_t { None, SQLite, PostgreSQL, ODBC };

struct DbField {
    QString name;
    bool binary = false;   // never searched (the binary field kinds)
};

struct DbState {
    // --- the source ---
    int32_t DBFlTyp = 0;          // FlKind: 100 MDB, 101 CSV, 1 text, 102 XLS, 103 DB, 105/106 DBF
    QString DtSrcName;            // the data file's path, or the connection text
    QString CnnctnSet;            // the connection text shown to the user (never a password)
    QString connName;             // QSqlDatabase connection name; empty: none open
    DbBackend backend = DbBackend::None;
    bool imported = false;        // a copy in memory of a file the system has no driver for
    bool readOnly = true;         // the connection refuses changes
    int16_t DSNFlUsSw = 0;
    int16_t DtBsFlOpnSw = 0;      // -1 unusable file, 1/2 source chosen, 4 record set open
    QString DtBsOpnSw;            // "SlctG", "SlctT", "SrchG", "SrchT", "Exct"

    // --- table, fields, records ---
    QStringList tables;
    QString TblName, FldName = QStringLiteral("*");
    std::vector<DbField> fields;
    int32_t FldSum = 0;
    int32_t RcrdSum = 0, RcrdCnt = 0;
    QString SrcSet;               // the SQL text of the record set last opened
    QStringList SrcBinds;         // and the values bound to its "?" marks
    QString DBSrchRtrnTxt;        // the query typed into CmbSrch

    // --- DBSet, as applied ---
    bool allowChange = true;      // field 1 "データ変更"
    int16_t provider = 0;         // field 2: 0 MSJ, 1 ODBC
    QString UseCrsr = QStringLiteral("C");   // field 3: "C" client, "S" server
    QString copyMode = QStringLiteral("0");  // field 4: "0", "L", "CSV"
    bool confirmCopy = true;      // field 5
    int32_t colWidth = 500;       // field 6, twips
    QString SrchDvAnd = QStringLiteral(";"), SrchDvOr = QStringLiteral("|"), SrchDvNot = QStringLiteral("~");
    QString SrchDvAndI = SrchDvAnd, SrchDvOrI = SrchDvOr, SrchDvNotI = SrchDvNot;

    // --- the window ---
    QString LMssg3;               // the window's message label
    bool windowLoaded = false;
    bool offRequested = false;    // Program Off during record processing
};

} // namespace morva
