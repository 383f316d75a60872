/*
 * Declares the modal-capable bill editor window: its widgets, the layout it is built from, the
 * options it reads and the steps for loading, checking and saving a bill. One layout object feeds
 * the head fields, the grid columns and the count getters, so what callers read through the
 * getters describes the layout last stored there. Widgets are public pointers that start null, so
 * nothing may use them before the frame has been built. Saving reports through a flag rather than
 * a return value.
 */
#pragma once

#include "billframe/BillLayout.h"
#include "billframe/BillRefusal.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class BillHeadPanel;
class clsBaseItem;
class clsOtherBase;
struct BillData;
struct BillModuleState;
struct StoredBill;
namespace ui {
class DatePicker;
class GridLink;
class KeyedToolBar;
class SearchCombo;
class SpreadGrid;
class StatusPanels;
}

// The bill editor of one module's bill kind. Its frame is fixed; its head fields and grid
// columns are built from the kind's layout rows every time it opens.
class frmMainBill : public QDialog {
    Q_OBJECT
public:
    explicit frmMainBill(BillModuleState& state, QWidget* parent = nullptr);
    // Must be defined where clsBaseItem and clsOtherBase are complete types: the unique_ptr
    // members delete them, and here they are only forward declared.
    ~frmMainBill() override;

    // The save command; the bill stays on screen whatever the outcome.
    void MenuSave_Click();
    // Takes one flag for the whole set of fields; there is no per-field variant in this interface.
    void setFieldsEnabled(bool enabled);

    // Read by the commands, the journal and the tests.
    const BillLayout& layout() const { return m_layout; }
    // Counts layout entries, not widgets. Element 0 of td is a template, so td's size must not be
    // used in place of this count.
    int lookupFieldCount() const { return int(m_layout.lookupFields.size()); }
    int textFieldCount() const { return int(m_layout.textFields.size()); }
    int warehouseField() const { return m_layout.warehouseField; }
    int gridColumnCount() const { return m_layout.gridColumnCount(); }
    QString sumColumns() const { return m_layout.sumColumns; }
    // A reference into the dialog's own layout: it dies with the dialog, and its contents change
    // if the layout is replaced.
    const ColumnRoles& roles() const { return m_layout.roles; }
    bool isChanged() const { return m_isChanged; }
    // MenuSave_Click returns nothing, so a caller learns the outcome here after the call.
    bool saveSucceeded() const { return m_saveSucceeded; }
    int AfterSaveNew = 1;
    int CopyHeader = 0;
    int CopyEntry = 0;
    int ItemNotice = 0;
    QString lockCols;
    double rowHeight = 0;
    int btnView = 0, btnInsertRow = 0, btnDeleteRow = 0;

    ui::SpreadGrid* fps1 = nullptr;
    ui::SpreadGrid* fps2 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;
    ui::DatePicker* thdate = nullptr;
    ui::StatusPanels* stb1 = nullptr;
    QLineEdit* txtBillNo = nullptr;
    QLineEdit* txtBiller = nullptr;
    QLineEdit* txtChecker = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* ImgRed = nullptr;
    QLabel* ImgCheck = nullptr;
    QList<ui::SearchCombo*> td;      // element 0 is the hidden template
    QList<QLabel*> lblA;
    QList<QLineEdit*> teB;
    QList<QLabel*> lblB;
    // An unknown name gives nullptr, so test the result before using it.
    QAction* menu(const QString& name) const { return m_menus.value(name); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void buildFrame();
    void buildToolbar();
    void buildMenus(QMenuBar* bar);
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption);
    void setupBillForm();
    void buildBillForm();
    void buildHeadFields();
    void setHeadTabOrder();
    void buildGridColumns();
    void applyColumn(const BillColumn& column);
    void readOptions();
    void Form_Activate();
    void runModeSetup();
    void initNewBill();
    void initModifyBill();
    void initSplitBill();
    void initViewBill();
    void thdate_Change();
    void thdate_GotFocus();
    void setCaptionFor(const QString& prefix);

    void fps1_Edited(int row, int col);
    void lookUpItem(int row);
    void updateTotals();

    BillData gatherBill() const;
    bool saveNewBill();
    bool saveChangedBill();
    bool passesChecks(bool newBill, const BillData& bill);
    bool refuse(const std::optional<BillRefusal>& refusal);
    bool checkRequiredCells();
    bool writeBill(const BillData& bill, bool newBill);
    void newBill();
    void loadBill();
    void showBill(const StoredBill& bill);
    void clearBill();

    // Held by reference, so the module state must outlive this dialog.
    BillModuleState& m_state;
    BillLayout m_layout;
    BillHeadPanel* m_head = nullptr;
    ui::GridLink* m_link = nullptr;
    QHash<QString, QAction*> m_menus;
    std::unique_ptr<clsBaseItem> m_baseItem;
    std::unique_ptr<clsOtherBase> m_otherBase;
    bool m_isChanged = false;
    bool m_saveSucceeded = false;
    bool m_filling = false;
};
