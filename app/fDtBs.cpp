/*
 * Shows the tables and query results of the data source held in the shared state in_.w.db and
 * turns menus, combo boxes and keys into calls of the db and dbcmd functions. A command on the
 * source typically calls ready() to open a user operation, lets a db function change the state and
 * its message, and calls done(), which ends the operation and copies the state back into the
 * widgets. Query results go to setModelFrom, which puts an editable table model or a read-only
 * query model behind the grid. That model reads through the open connection, so it is dropped
 * before the source is closed or replaced.
 */
#include "app/fDtBs.h"
#include "app/fmain.h"
#include "base/workbench.h"
#include "base/safe_write.h"
#include "db/database.h"
#include "lang/db_cmds.h"
#include "text/textmem.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace morva {
namespace {

// The object name is the key by which action() finds the entry later, so it must be unique within
// the window.
QAction* item(QMenu* m, const char* name, const QString& caption) {
    auto* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// The widgets come first, then the connections and menus, and the state last, because
// syncFromState writes into the widgets. A parent of type FMain is what lets keyPressEvent stop a
// running program.
FDtBs::FDtBs(Core& core, QWidget* parent) : QMainWindow(parent, Qt::Window), in_(core) {
    setObjectName(QStringLiteral("FDtBs"));
    setWindowTitle(QStringLiteral("データベース"));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    source_ = new QLabel(central);
    source_->setObjectName(QStringLiteral("LSource"));
    v->addWidget(source_);
    auto* row = new QHBoxLayout;
    tables_ = new QComboBox(central);
    tables_->setObjectName(QStringLiteral("CmbTbl"));
    tables_->setMinimumContentsLength(14);
    fields_ = new QComboBox(central);
    fields_->setObjectName(QStringLiteral("CmbFld"));
    fields_->setMinimumContentsLength(10);
    search_ = new QComboBox(central);
    search_->setObjectName(QStringLiteral("CmbSrch"));
    search_->setEditable(true);
    search_->setMinimumContentsLength(24);
    search_->setInsertPolicy(QComboBox::InsertAtTop);
    row->addWidget(new QLabel(QStringLiteral("テーブル"), central));
    row->addWidget(tables_);
    row->addWidget(new QLabel(QStringLiteral("フィールド"), central));
    row->addWidget(fields_);
    row->addWidget(search_, 1);
    auto* showGrid = new QPushButton(QStringLiteral("表"), central);
    showGrid->setObjectName(QStringLiteral("BShwG"));
    auto* showText = new QPushButton(QStringLiteral("DtTxtBox"), central);
    showText->setObjectName(QStringLiteral("BShwT"));
    row->addWidget(showGrid);
    row->addWidget(showText);
    v->addLayout(row);

    grid_ = new QTableView(central);
    grid_->setObjectName(QStringLiteral("DBGrd"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The grid starts locked. The record edit command unlocks it and later reads these triggers to
    // learn whether editing is on.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grid_, 1);

    auto* nav = new QHBoxLayout;
    const struct { const char* name; const char* caption; int how; } buttons[] = {
        {"BFrst", "最前(&F)", 0}, {"BPrv", "戻る(&B)", 1}, {"BNxt", "次へ(&N)", 2}, {"BLst", "最後(&L)", 3}};
    for (const auto& b : buttons) {
        auto* p = new QPushButton(QString::fromUtf8(b.caption), central);
        p->setObjectName(QString::fromLatin1(b.name));
        // Copied for the lambda, since the button table is gone when the constructor returns.
        const int how = b.how;
        connect(p, &QPushButton::clicked, this, [this, how] {
            if (!model_) return;
            // Counts the rows fetched so far, not those of the whole result.
            const int rows = model_->rowCount();
            if (rows == 0) return;
            int r = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
            // SQL models fetch rows in blocks, so the last row is known only after all blocks are
            // in. On a large table this can take a while.
            if (how == 3) {
                while (model_->canFetchMore()) model_->fetchMore();
                r = model_->rowCount() - 1;
            } else {
                // Kept within the fetched rows: with 5 rows, next on row 4 gives min(4, 5) = 4 and
                // back on row 0 gives max(0, -1) = 0. Without a current row r starts at 0, so next
                // goes to row 1.
                r = how == 0 ? 0 : how == 1 ? std::max(0, r - 1) : std::min(rows - 1, r + 1);
            }
            // Stays in the current column. An invalid index has column -1, which becomes 0.
            grid_->setCurrentIndex(model_->index(r, std::max(0, grid_->currentIndex().column())));
            // The state counts records from 1, the model from 0.
            in_.w.db.RcrdCnt = r + 1;
            msg_->setText(QStringLiteral("レコード  %1 / %2").arg(r + 1).arg(in_.w.db.RcrdSum));
        });
        nav->addWidget(p);
    }
    msg_ = new QLabel(central);
    msg_->setObjectName(QStringLiteral("LMssg3"));
    nav->addWidget(msg_, 1);
    v->addLayout(nav);
    setCentralWidget(central);

    // The signal also comes when syncFromState refills the box. Without the syncing_ test that
    // would start a new operation from within the end of the last one.
    connect(tables_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!syncing_ && !t.isEmpty()) chooseTable(t);
    });
    connect(fields_, &QComboBox::currentTextChanged, this, [this](const QString& f) {
        if (!syncing_ && !f.isEmpty()) chooseField(f);
    });
    connect(showGrid, &QPushButton::clicked, this, [this] { showTable(false); });
    connect(showText, &QPushButton::clicked, this, [this] { showTable(true); });
    buildMenus();
    resize(900, 560);
    // Runs before the first sync, so that the widgets show the state it leaves.
    dbcmd::windowLoaded(in_);
    syncFromState();
}

// The view lets go of the model, then the model releases its query, and only then is the
// connection closed; a query still alive would hold on to the connection. The grid is still valid
// here because child widgets are destroyed after this body.
FDtBs::~FDtBs() {
    grid_->setModel(nullptr);
    model_.reset();
    db::closeSource(in_);
    in_.w.db.windowLoaded = false;
}

// Gives null for an unknown name.
QAction* FDtBs::action(const char* name) const { return findChild<QAction*>(QString::fromUtf8(name)); }

// True means that a user operation is open, so the caller must reach done() on each path that
// follows. beginUserOp comes last so that a refusal leaves nothing to end.
bool FDtBs::ready() {
    if (in_.w.BusySw) return false;
    if (refuseWhileRunning(in_, false)) return false;
    return beginUserOp(in_);
}

// The operation is ended first, then the widgets take over whatever the command left in the state,
// its message included.
void FDtBs::done() {
    endUserOp(in_);
    syncFromState();
}

// Copies one way, from state to widgets. syncing_ is set throughout to silence the combo boxes, so
// no early return may be added before it is cleared.
void FDtBs::syncFromState() {
    const DbState& d = in_.w.db;
    syncing_ = true;
    // The inner lambda collects the names now in the box; the list is refilled only when it
    // differs from the state.
    if (QStringList(d.tables) != [&] {
            QStringList l;
            for (int i = 0; i < tables_->count(); ++i) l << tables_->itemText(i);
            return l;
        }()) {
        tables_->clear();
        tables_->addItems(d.tables);
    }
    // An unknown table name gives index -1, which leaves the box without a selection.
    tables_->setCurrentIndex(tables_->findText(d.TblName));
    fields_->clear();
    if (!d.fields.empty()) {
        fields_->addItem(QStringLiteral("*"));
        for (const DbField& f : d.fields) fields_->addItem(f.name);
        // A field that is not in this table falls back to entry 0, the "*".
        fields_->setCurrentIndex(std::max(0, fields_->findText(d.FldName)));
    }
    syncing_ = false;
    QString src = d.CnnctnSet;
    // An import is named first, even if the source is also read-only, because its remedy is a
    // different one.
    if (d.imported) src += QStringLiteral("   (読み取り専用の取り込み: 「SQLite で保存」で変更できる)");
    else if (d.readOnly && db::isOpen(d)) src += QStringLiteral("   (読み取り専用: DBSet データ変更 = 0)");
    source_->setText(src);
    msg_->setText(d.LMssg3);
}

// The grid is detached before the old model is destroyed by reset. q is used only for the
// read-only model; the editable one reads the table again by itself.
void FDtBs::setModelFrom(QSqlQuery&& q, bool editable) {
    grid_->setModel(nullptr);
    const DbState& d = in_.w.db;
    if (editable) {
        auto* m = new QSqlTableModel(nullptr, db::connection(d));
        // The model puts the name into its SQL as given, so it has to be quoted for the database
        // in use.
        m->setTable(db::quoteName(db::target(d), d.TblName));
        // Changes stay in the model until submitAll is called, so the edit command can record them
        // together and report one result.
        m->setEditStrategy(QSqlTableModel::OnManualSubmit);
        m->select();
        model_.reset(m);
    } else {
        // Created without a parent because model_ is the owner.
        auto* m = new QSqlQueryModel;
        m->setQuery(std::move(q));
        model_.reset(m);
    }
    grid_->setModel(model_.get());
    // The stored width is divided by 15, with a floor of 8 pixels: 1500 gives 100, while 60 would
    // give 4 and becomes 8.
    const int px = std::max(8, d.colWidth / 15);
    grid_->horizontalHeader()->setDefaultSectionSize(px);
}

// The model goes before the open call, because opening may replace the connection it reads from.
// After a success the fields of the first table are loaded; the grid stays empty until a table is
// shown.
bool FDtBs::openSource(const QString& source) {
    if (!ready()) return false;
    grid_->setModel(nullptr);
    model_.reset();
    const bool ok = db::DtFlOpnTr(in_, source);
    if (ok && !in_.w.db.tables.isEmpty()) db::FldVw(in_, in_.w.db.tables.front());
    done();
    return ok;
}

void FDtBs::chooseTable(const QString& table) {
    if (!ready()) return;
    // The field chosen for the previous table may not exist in the new one, so the choice goes
    // back to all fields.
    in_.w.db.FldName = QStringLiteral("*");
    db::FldVw(in_, table);
    done();
}

// Just notes the choice for the next display or search, so no user operation is needed.
void FDtBs::chooseField(const QString& field) {
    in_.w.db.FldName = field;
}

// With toText the records go to the data text box.
void FDtBs::showTable(bool toText) {
    if (!ready()) return;
    QSqlQuery q;
    if (dbcmd::DtBsOpnTr(in_, dbcmd::Mode::Display, QString(), toText, q)) {
        const DbState& d = in_.w.db;
        // Editing needs the grid as target, a source that is neither read-only nor imported, and
        // all fields chosen: the editable model loads the whole table and would ignore a single
        // field.
        const bool editable = !toText && !d.readOnly && !d.imported && d.FldName == QStringLiteral("*");
        setModelFrom(std::move(q), editable);
    }
    done();
}

// Modes 1 to 3 are character search, field search and SQL; any other number, such as the 4 of the
// SELECT command, means SqlSelect.
void FDtBs::search(int mode, bool toText) {
    if (!ready()) return;
    const QString text = search_->currentText();
    // A new search text goes to the top of the list; one already there is not entered twice.
    if (!text.isEmpty() && search_->findText(text) < 0) search_->insertItem(0, text);
    const dbcmd::Mode m = mode == 1 ? dbcmd::Mode::CharSearch
                          : mode == 2 ? dbcmd::Mode::FieldSearch
                          : mode == 3 ? dbcmd::Mode::Sql
                                      : dbcmd::Mode::SqlSelect;
    QSqlQuery q;
    db::SqlRun run = db::SqlRun::Failed;
    // Search results are shown read-only, since they need not match the rows of one table.
    if (dbcmd::DtBsOpnTr(in_, m, text, toText, q, &run)) setModelFrom(std::move(q), false);
    done();
}

// what is the number of a db::Edit value. The needed names are asked for first, then one db call
// makes the change. A cancelled question skips that call but still ends at done().
void FDtBs::editTable(int what) {
    if (!ready()) return;
    DbState& d = in_.w.db;
    // False means cancelled. An empty text that was confirmed counts as an answer, which the
    // optional constraint name relies on.
    auto ask = [&](const QString& prompt, QString* out) {
        bool ok = false;
        *out = QInputDialog::getText(this, windowTitle(), prompt, QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    // The column under the cursor comes first, then the chosen field. With "*" chosen and no
    // cursor the name stays empty.
    const QString current = grid_->currentIndex().isValid() && model_
                                ? model_->headerData(grid_->currentIndex().column(), Qt::Horizontal).toString()
                                : (d.FldName == QStringLiteral("*") ? QString() : d.FldName);
    QString a, b, c;
    bool go = true;
    switch (db::Edit(what)) {
    case db::Edit::AddRows: go = ask(QStringLiteral("追加する行数"), &a); break;
    case db::Edit::AddColumn: go = ask(QStringLiteral("追加する列の名前"), &a); break;
    case db::Edit::DropColumn: a = current; break;
    case db::Edit::AddTable: go = ask(QStringLiteral("テーブルの名前"), &a) && ask(QStringLiteral("最初の列の名前"), &b); break;
    case db::Edit::DropTable: case db::Edit::DropView: a = tables_->currentText(); break;
    // The && chain stops at the first cancelled question, so the later ones are not asked.
    case db::Edit::JoinColumns:
        go = ask(QStringLiteral("繋げる列 1"), &a) && ask(QStringLiteral("繋げる列 2"), &b) &&
             ask(QStringLiteral("記録する列"), &c);
        break;
    case db::Edit::CountSame: a = current; go = ask(QStringLiteral("数を記録する列"), &b); break;
    case db::Edit::PrimaryKey: a = current; break;
    case db::Edit::Check:
        go = ask(QStringLiteral("CHECK の条件 (例: \"数量\" >= 0)"), &a) && ask(QStringLiteral("制約の名前 (なしでもよい)"), &b);
        break;
    }
    // d refers to the live state, so the list is tested as it stands after the change. A dropped
    // table is missing from it, and nothing is displayed again for it.
    if (go && db::editTable(in_, db::Edit(what), a, b, c) && d.tables.contains(d.TblName)) {
        QSqlQuery q;
        if (dbcmd::DtBsOpnTr(in_, dbcmd::Mode::Display, QString(), false, q))
            setModelFrom(std::move(q), !d.readOnly && !d.imported);
    }
    done();
}

// 0 clipboard, 1 TxtM1, 2 CSV file.
void FDtBs::copyOut(int where) {
    if (!ready()) return;
    // Row 0 holds the column titles, followed by the data; empty means that nothing was selected.
    std::vector<QStringList> rows;
    if (model_) {
        QModelIndexList sel = grid_->selectionModel() ? grid_->selectionModel()->selectedIndexes() : QModelIndexList();
        std::sort(sel.begin(), sel.end());
        // Finds the rectangle around the selection. Cells at row 1, column 2 and row 3, column 4
        // give rows 1 to 3 and columns 2 to 4, so unselected cells in between are copied as well.
        // r1 keeps -1 when nothing is selected.
        int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
        for (const QModelIndex& i : sel) {
            r0 = std::min(r0, i.row()); r1 = std::max(r1, i.row());
            c0 = std::min(c0, i.column()); c1 = std::max(c1, i.column());
        }
        if (r1 >= 0) {
            QStringList head;
            for (int c = c0; c <= c1; ++c) head << model_->headerData(c, Qt::Horizontal).toString();
            // The titles are added for a single cell too, which then gives two rows.
            rows.push_back(head);
            for (int r = r0; r <= r1; ++r) {
                QStringList line;
                for (int c = c0; c <= c1; ++c) line << db::valueText(model_->data(model_->index(r, c)));
                rows.push_back(line);
            }
        }
    }
    // The user operation is already open, so this early exit has to call done() as well.
    if (rows.empty()) {
        in_.w.db.LMssg3 = QStringLiteral("表のデータが選択されていない");
        done();
        return;
    }
    if (where == 2) {
        db::CsvTable t;
        t.header = rows.front();
        // begin() + 1 is valid because the empty case has returned above.
        t.rows.assign(rows.begin() + 1, rows.end());
        QByteArray bytes;
        QString why;
        FileDialogRequest r{in_.w.set.DtBDr, QStringLiteral("Data.csv"), QStringLiteral("CSV|*.Csv|All( *.* )|*.*|"), true};
        const std::optional<QString> path = in_.h.saveFileDialog(r);
        if (!path) {
            // A cancelled dialog is marked through ErrStop and leaves the message as it was.
            in_.w.ErrStop = 32755;
        } else if (!db::formatCsv(t, bytes, &why)) {
            in_.w.db.LMssg3 = why;
        } else {
            // The text is complete in memory before the file is touched, so a formatting error
            // does not reach the disk.
            const safewrite::Result res = safewrite::write(*path, bytes);
            in_.w.db.LMssg3 = res.ok() ? QStringLiteral("CSVファイルに保存した") : res.why;
        }
    } else {
        const QString text = db::copyText(rows, in_.w.db.copyMode);
        if (where == 0) in_.h.setClipboardText(text);
        else setTextMemory(in_.w, 1, text, QStringLiteral("DBCopy.TXT"));
        in_.w.db.LMssg3 = where == 0 ? QStringLiteral("クリップボードにコピーした") : QStringLiteral("TxtM1 にコピーした");
    }
    done();
}

// An empty sym asks for the initial setting. live is a reference, so the assignment below changes
// the state itself.
void FDtBs::chooseSymbol(int which, const QString& sym) {
    DbState& d = in_.w.db;
    QString& live = which == 0 ? d.SrchDvAnd : which == 1 ? d.SrchDvOr : d.SrchDvNot;
    const QString& initial = which == 0 ? d.SrchDvAndI : which == 1 ? d.SrchDvOrI : d.SrchDvNotI;
    const QString value = sym.isEmpty() ? initial : sym;
    // Picks the two symbols not being changed: OR and NOT for 0, AND and NOT for 1, AND and OR for
    // 2.
    const QString others[2] = {which == 0 ? d.SrchDvOr : d.SrchDvAnd, which == 2 ? d.SrchDvOr : d.SrchDvNot};
    const QString label = which == 0 ? QStringLiteral("AND記号  ") : which == 1 ? QStringLiteral("OR記号  ")
                                                                                : QStringLiteral("NOT記号  ");
    // The three symbols must differ, or a search text could not be split clearly. With ";" as AND,
    // choosing ";" for OR is refused and OR keeps its symbol.
    if (value == others[0] || value == others[1]) {
        d.LMssg3 = label + value + QStringLiteral(" は他の記号と同じ");
    } else {
        live = value;
        d.LMssg3 = label + (sym.isEmpty() ? QStringLiteral("初期設定") : sym);
    }
    msg_->setText(d.LMssg3);
}

// Object names identify the entries and captions are for display. Lambdas made in loops copy their
// values, as the tables they come from are local.
void FDtBs::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル (&F)"));
    connect(item(file, "DtFlOpn", QStringLiteral("データファイルオープン  (&O)")), &QAction::triggered, this, [this] {
        // Starts in the folder held in dirDb, or in the configured one when that is empty.
        FileDialogRequest r{in_.w.tx.dirDb.isEmpty() ? in_.w.set.DtBDr : in_.w.tx.dirDb, QString(),
                            QStringLiteral("All( *.* )|*.*|MDB, XLS, DB, DBF, CSV, TXT|*.Mdb;*.Xls;*.Db;*.Dbf;*.Csv;*.Txt|")};
        if (const auto path = in_.h.openFileDialog(r)) openSource(*path);
    });
    connect(item(file, "SrvrCnnct", QStringLiteral("データベースサーバーに接続 (&C)")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, windowTitle(), QStringLiteral("接続文字列 (postgresql://ユーザー@ホスト:ポート/データベース、DRIVER=...;...)"),
            QLineEdit::Normal, QString(), &ok);
        // A cancelled or blank entry is ignored; otherwise the text is passed on untrimmed.
        if (ok && !text.trimmed().isEmpty()) openSource(text);
    });
    connect(item(file, "SlctCSVSv", QStringLiteral("表の選択データをCSVファイルに保存 (&S)")), &QAction::triggered, this,
            [this] { copyOut(2); });
    const struct { const char* name; const char* caption; db::CsvColumn what; } csv[] = {
        {"CSVClmnAddF", "CSVファイルの最前に列を追加", db::CsvColumn::AddFirst},
        {"CSVClmnAddL", "CSVファイルの最後に列を追加", db::CsvColumn::AddLast},
        {"CSVClmnDltF", "CSVファイルのデータのない最前列を削除", db::CsvColumn::DeleteFirst},
        {"CSVClmnDltL", "CSVファイルのデータのない最後列を削除", db::CsvColumn::DeleteLast}};
    for (const auto& c : csv) {
        const db::CsvColumn what = c.what;
        connect(item(file, c.name, QString::fromUtf8(c.caption)), &QAction::triggered, this, [this, what] {
            if (!ready()) return;
            // The grid must let go of the data before the columns of the CSV file change.
            grid_->setModel(nullptr);
            model_.reset();
            db::csvColumnCommand(in_, what);
            done();
        });
    }
    file->addSeparator();
    connect(item(file, "MDBCrt", QStringLiteral("データファイルを作成  ( *.MDB )  (&F)  … SQLite ファイルを作る")),
            &QAction::triggered, this, [this] {
                FileDialogRequest r{in_.w.set.DtBDr, QStringLiteral("Data.MDB"), QStringLiteral("MDB|*.Mdb|All( *.* )|*.*|"), true};
                const auto path = in_.h.saveFileDialog(r);
                // The path is asked for first, so no user operation is open while the dialog is
                // up, and cancelling leaves nothing to end.
                if (!path || !ready()) return;
                db::createDataFile(in_, *path);
                done();
            });
    connect(item(file, "SQLiteSv", QStringLiteral("SQLite ファイルとして保存 (&Q)")), &QAction::triggered, this, [this] {
        FileDialogRequest r{in_.w.set.DtBDr, QStringLiteral("Data.sqlite"), QStringLiteral("All( *.* )|*.*|"), true};
        const auto path = in_.h.saveFileDialog(r);
        // As for a new file, the path comes before ready().
        if (!path || !ready()) return;
        db::saveAsSqlite(in_, *path);
        done();
    });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集 (&E)"));
    connect(item(edit, "RcrdEdt", QStringLiteral("レコードの変更 (&E)")), &QAction::triggered, this, [this] {
        // The cast succeeds only for the model that setModelFrom builds when editable is true; a
        // query model or no model at all gives null.
        auto* m = dynamic_cast<QSqlTableModel*>(model_.get());
        if (!m) {
            in_.w.db.LMssg3 = QStringLiteral("変更できる表がない (表で表示、データ変更 = 1)");
            msg_->setText(in_.w.db.LMssg3);
            return;
        }
        // One command serves both ends of an edit. The first use unlocks the grid, the second
        // locks it and records the changes. If recording fails, the changes stay in the model and
        // the database's error text is shown.
        if (grid_->editTriggers() == QAbstractItemView::NoEditTriggers) {
            grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
            in_.w.db.LMssg3 = QStringLiteral("変更中  (もう一度選ぶと記録)");
        } else {
            grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
            in_.w.db.LMssg3 = m->submitAll() ? QStringLiteral("記録した") : m->lastError().text();
        }
        msg_->setText(in_.w.db.LMssg3);
    });
    connect(item(edit, "RowAdd", QStringLiteral("行の追加 (&A)")), &QAction::triggered, this, [this] {
        // Adds one row without asking and then displays the table again, so the new row appears.
        if (!ready()) return;
        db::editTable(in_, db::Edit::AddRows, QStringLiteral("1"));
        QSqlQuery q;
        if (dbcmd::DtBsOpnTr(in_, dbcmd::Mode::Display, QString(), false, q))
            setModelFrom(std::move(q), !in_.w.db.readOnly && !in_.w.db.imported);
        done();
    });
    connect(item(edit, "RowDlt", QStringLiteral("行の削除 (&D)")), &QAction::triggered, this, [this] {
        auto* m = dynamic_cast<QSqlTableModel*>(model_.get());
        if (!m || !grid_->currentIndex().isValid()) {
            in_.w.db.LMssg3 = QStringLiteral("削除する行がない (表で表示、データ変更 = 1)");
        } else if (in_.h.askOkCancel(QStringLiteral("行 %1 を削除する").arg(grid_->currentIndex().row() + 1))) {
            // With manual submit removeRow just marks the row; submitAll carries out the deletion,
            // along with any other changes still waiting in the model. The select afterwards reads
            // the table again, so a row that could not be deleted comes back.
            m->removeRow(grid_->currentIndex().row());
            in_.w.db.LMssg3 = m->submitAll() ? QStringLiteral("削除した") : m->lastError().text();
            m->select();
        }
        msg_->setText(in_.w.db.LMssg3);
    });
    connect(item(edit, "ClmnAdd", QStringLiteral("列の追加 (&P)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::AddColumn)); });
    connect(item(edit, "ClmnDlt", QStringLiteral("列の削除 (&M)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::DropColumn)); });
    // Asks for the number of rows, unlike the command above that adds a single one.
    connect(item(edit, "NRowAdd", QStringLiteral("N行を追加 (&N)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::AddRows)); });
    connect(item(edit, "ClmnJoin", QStringLiteral("各行の列データを繋げて別の列に記録 (&J)")), &QAction::triggered, this,
            [this] { editTable(int(db::Edit::JoinColumns)); });
    connect(item(edit, "ClmnCnt", QStringLiteral("列内の同一データの数を別の列に記録 (&S)")), &QAction::triggered, this,
            [this] { editTable(int(db::Edit::CountSame)); });
    edit->addSeparator();
    connect(item(edit, "GrdClpB", QStringLiteral("表の選択データをクリップボードにコピー (&C)")), &QAction::triggered, this,
            [this] { copyOut(0); });
    connect(item(edit, "GrdTxtM1", QStringLiteral("表の選択データを TxtM1 にコピー (&T)")), &QAction::triggered, this,
            [this] { copyOut(1); });

    QMenu* table = menuBar()->addMenu(QStringLiteral("テーブル (&T)"));
    connect(item(table, "SQLSlct", QStringLiteral("SQL_SELECT (&S)")), &QAction::triggered, this, [this] {
        in_.w.db.LMssg3 = QStringLiteral("SELECT文");
        msg_->setText(in_.w.db.LMssg3);
        // The statement is typed in the search box, so it gets the focus; the search then runs
        // with the text already there.
        search_->setFocus();
        search(4, false);
    });
    connect(item(table, "TblAdd", QStringLiteral("テーブルの追加 (&A)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::AddTable)); });
    connect(item(table, "KeySet", QStringLiteral("主キーの設定 (&K)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::PrimaryKey)); });
    connect(item(table, "ChckSet", QStringLiteral("CHECK 制約の設定 (&H)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::Check)); });
    table->addSeparator();
    const struct { const char* name; const char* caption; const char* filter; } imports[] = {
        {"MDBImprt", "MDBファイルのデータをテーブルに取り込む (&I)", "MDB|*.Mdb|All( *.* )|*.*|"},
        {"TxtImprt", "テキストファイルのデータをテーブルに取り込む (&X)", "CSV, TXT|*.Csv;*.Txt|All( *.* )|*.*|"},
        {"XlsImprt", "Excelファイルのデータをテーブルに取り込む (&E)", "XLS|*.Xls|All( *.* )|*.*|"}};
    for (const auto& m : imports) {
        const QString filter = QString::fromUtf8(m.filter);
        // filter is captured by value, as the loop variable does not outlive this function.
        connect(item(table, m.name, QString::fromUtf8(m.caption)), &QAction::triggered, this, [this, filter] {
            FileDialogRequest r{in_.w.tx.dirDb.isEmpty() ? in_.w.set.DtBDr : in_.w.tx.dirDb, QString(), filter};
            const auto path = in_.h.openFileDialog(r);
            if (!path || !ready()) return;
            DbState& d = in_.w.db;
            if (db::importInto(in_, *path)) {
                // Displaying the table writes its own message, so the import's is kept and put
                // back before done() shows it.
                const QString said = d.LMssg3;
                QSqlQuery q;
                if (dbcmd::DtBsOpnTr(in_, dbcmd::Mode::Display, QString(), false, q))
                    setModelFrom(std::move(q), !d.readOnly && !d.imported);
                d.LMssg3 = said;
            }
            done();
        });
    }
    table->addSeparator();
    connect(item(table, "VwDlt", QStringLiteral("ビューの削除 (&V)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::DropView)); });
    connect(item(table, "TblDlt", QStringLiteral("テーブルの削除 (&D)")), &QAction::triggered, this, [this] { editTable(int(db::Edit::DropTable)); });

    QMenu* find = menuBar()->addMenu(QStringLiteral("検索 (&S)"));
    connect(item(find, "ChrSrch", QStringLiteral("文字検索 (&S)")), &QAction::triggered, this, [this] { search(1, false); });
    connect(item(find, "FldSrch", QStringLiteral("フィールド検索 (&F)")), &QAction::triggered, this, [this] { search(2, false); });
    connect(item(find, "ChrSrchT", QStringLiteral("文字検索 → DtTxtBox")), &QAction::triggered, this, [this] { search(1, true); });
    connect(item(find, "FldSrchT", QStringLiteral("フィールド検索 → DtTxtBox")), &QAction::triggered, this, [this] { search(2, true); });
    connect(item(find, "SQLExct", QStringLiteral("SQL (&Q)")), &QAction::triggered, this, [this] {
        in_.w.db.LMssg3 = QStringLiteral("SQL文");
        msg_->setText(in_.w.db.LMssg3);
        search(3, false);
    });

    QMenu* sym = menuBar()->addMenu(QStringLiteral("記号 (&K)"));
    const struct { const char* title; int which; QStringList values; } groups[] = {
        {"AND記号", 0, {QStringLiteral(";"), QStringLiteral("＆"), QStringLiteral("∩"), QStringLiteral("∧")}},
        {"OR記号", 1, {QStringLiteral("|"), QStringLiteral("∪"), QStringLiteral("∨")}},
        {"NOT記号", 2, {QStringLiteral("~"), QStringLiteral("￣")}}};
    for (const auto& g : groups) {
        QMenu* sub = sym->addMenu(QString::fromUtf8(g.title));
        auto* grp = new QActionGroup(sub);
        const int which = g.which;
        // The empty string added at the end is the entry for the initial setting, which
        // chooseSymbol recognises by its emptiness.
        for (const QString& v : g.values + QStringList{QString()}) {
            QAction* a = sub->addAction(v.isEmpty() ? QStringLiteral("初期設定") : v);
            // Gives names such as Sym0_; for a symbol and Sym2_I for the initial setting of the
            // third group.
            a->setObjectName(QStringLiteral("Sym%1_%2").arg(which).arg(v.isEmpty() ? QStringLiteral("I") : v));
            a->setCheckable(true);
            // The group lets one entry be checked at a time.
            grp->addAction(a);
            connect(a, &QAction::triggered, this, [this, which, v] { chooseSymbol(which, v); });
        }
    }
}

void FDtBs::keyPressEvent(QKeyEvent* ev) {
    // Tested before the other keys. offRequested is set even when the parent is not an FMain, so
    // work in this window is told to stop as well.
    if (FMain::isProgramOffChord(ev)) {
        if (auto* fm = qobject_cast<FMain*>(parentWidget())) fm->interp().ProgramOff();
        in_.w.db.offRequested = true;
        return;
    }
    // Only raises a flag for running work to notice; the window stays open.
    if (ev->key() == Qt::Key_Escape) {
        in_.w.EscKey = 1;
        return;
    }
    // Return starts a character search only from the search box, so it keeps its usual meaning in
    // the grid.
    if (ev->key() == Qt::Key_Return && search_->hasFocus()) {
        search(1, false);
        return;
    }
    // Goes back to the main window without closing this one.
    if (ev->key() == Qt::Key_F2) {
        if (parentWidget()) parentWidget()->activateWindow();
        return;
    }
    QMainWindow::keyPressEvent(ev);
}

// The data source is not closed here but in the destructor.
void FDtBs::closeEvent(QCloseEvent* ev) {
    // Closed by the user: the main window's activation leaves it closed.
    in_.w.tx.dbWindowVsbl = false;
    QMainWindow::closeEvent(ev);
}

} // namespace morva
