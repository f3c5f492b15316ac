#pragma once
// The database window FDtBs "データベース": the table and field combos, the
// search combo CmbSrch, the grid DBGrd, the navigation buttons and the
// message label LMssg3. Widget code only; the logic is db/ and lang/db_cmds.
#include "base/core.h"

#include <QMainWindow>
#include <memory>

class QComboBox;
class QLabel;
class QTableView;
class QSqlQueryModel;
class QAction;
class QSqlQuery;

namespace morva {

class FDtBs : public QMainWindow {
    Q_OBJECT
public:
    explicit FDtBs(Core& core, QWidget* parent = nullptr);
    ~FDtBs() override;

    // Opens a data file or a connection text and lists its tables.
    bool openSource(const QString& source);
    // The current table and field, and showing it in the grid or the data box.
    void chooseTable(const QString& table);
    void chooseField(const QString& field);
    void showTable(bool toText);
    void search(int mode, bool toText);   // 1 character, 2 field, 3 SQL, 4 SQL_SELECT

    QTableView* DBGrd() const { return grid_; }
    QComboBox* CmbSrch() const { return search_; }
    QComboBox* tableCombo() const { return tables_; }
    QComboBox* fieldCombo() const { return fields_; }
    QLabel* LMssg3() const { return msg_; }
    QAction* action(const char* name) const;

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void buildMenus();
    void syncFromState();
    void setModelFrom(QSqlQuery&& q, bool editable);
    bool ready();
    void done();
    void editTable(int what);
    void copyOut(int where);
    void chooseSymbol(int which, const QString& sym);
    Core& in_;
    QComboBox *tables_ = nullptr, *fields_ = nullptr, *search_ = nullptr;
    QLabel* msg_ = nullptr;
    QLabel* source_ = nullptr;
    QTableView* grid_ = nullptr;
    std::unique_ptr<QSqlQueryModel> model_;
    bool syncing_ = false;
};

} // namespace morva
