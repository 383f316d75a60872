#pragma once

#include "billframe/store/ActionResult.h"
#include "billframe/store/BillAction.h"
#include "billframe/editor/EditorOpening.h"
#include "billframe/journal/BillSelection.h"
#include "billframe/JournalProfile.h"
#include "billframe/journal/QueryConditions.h"
#include "common/listwindow/ListLayout.h"

#include <QDialog>
#include <QHash>
#include <optional>

namespace db { class Connection; }

class QAction;
class QLabel;
class QMenu;
class frmMainBillFind;
struct BillModuleState;
struct JournalData;
namespace ui {
class FlexGrid;
class KeyedToolBar;
}

// The bill journal (序时簿) of a module: the lines of the bills the query found, with the
// commands that open, add, check, uncheck, cancel, uncancel, delete and export them, or, when
// another module is choosing bills, the one command that hands the chosen lines back.
class frmMainBillResult : public QDialog {
    Q_OBJECT
public:
    frmMainBillResult(BillModuleState& state, const JournalProfile& profile, frmMainBillFind& find,
                      QWidget* parent = nullptr);
    ~frmMainBillResult() override;

    // Lists the bills that meet the conditions and keeps the conditions for every later
    // re-query. On an error shows it, keeps the list as it was and returns false.
    bool fill(const QueryConditions& conditions);
    // What 追加 or 下推 chose; empty when the window closed without a choice.
    BillSelection selection() const { return m_selection; }
    QString lockColCount() const { return m_layout.frozenText(); }

    void MenuEditAdd_Click();
    void MenuEditUpdate_Click();
    void vsf1_DblClick();
    void runAction(BillAction action);
    void MenuEditAppend_Click();
    void MenuEditDown_Click();
    void refresh();
    void filter();
    void exportToExcel();
    void MenuLockCol_Click();
    void MenuRestoreColWidth_Click();

    ui::FlexGrid* vsf1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblTitle = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;
    const QStringList& billIds() const { return m_billIds; }
    QAction* menu(const QString& name) const { return m_menus.value(name); }
    QMenu* MenuEdit = nullptr;
    QMenu* MenuEdit1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    void applySelectionMode();
    void showCaption(const JournalData& data, qint64 elapsedMs);
    QList<BillSelection::Line> selectedLines() const;
    void choose(BillSelection::Use use);
    // The answer to an action's commit was lost: what became of it, learned from the set.
    ActionResult settled(db::Connection& connection, ActionResult lost, const QString& verb);
    // The current row's bill opened for changing; no mode when the row holds no bill.
    std::optional<EditorOpening> currentBill() const;
    void openEditor(EditorOpening opening);
    struct Place {
        int current;
        int top;
    };
    Place place() const;
    void restore(Place place);
    bool isDataRow(int row) const;
    QString widthKey() const;

    BillModuleState& m_state;
    const JournalProfile m_profile;
    frmMainBillFind& m_find;
    QHash<QString, QAction*> m_menus;
    QueryConditions m_conditions;
    QStringList m_billIds;          // the listed bills, in list order
    BillSelection m_selection;
    ListLayout m_layout{m_profile.lockColumnsKey, 2};  // the check and index columns stay frozen
};
