#pragma once

#include "billframe/editor/EditorOpening.h"
#include "billframe/editor/LookupSearch.h"
#include "billframe/editor/ScanPace.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillNumbering.h"
#include "billframe/store/BillRefusal.h"
#include "billframe/store/SaveResult.h"
#include "common/windows/WriteOutcome.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

class QAction;
namespace db { class Connection; struct SavedBill; }
class QTimer;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class BillHeadPanel;
class SaleLinePrices;
class CountLines;
class ScanNotice;
class HeadLookup;
struct PickedGood;
class clsBaseItem;
class clsOtherBase;
struct BillData;
struct BillModuleState;
struct StoredBill;
namespace rk { class Report; }
namespace ui {
class DatePicker;
class ListPopup;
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
    explicit frmMainBill(BillModuleState& state, EditorOpening opening = {}, QWidget* parent = nullptr);
    ~frmMainBill() override;

    // The save command; the bill stays on screen whatever the outcome.
    void MenuSave_Click();
    // A save this editor reported saved is not on the server that took over the set: while the
    // editor still holds that bill as it saved it, offers to save it again, as a new bill.
    void offerSaveAgain(const db::SavedBill& lost);
    void setFieldsEnabled(bool enabled);

    // Run once the editor has closed after its bill list came from the journal, so that the
    // journal lists its bills again as they are stored now.
    void setJournalRefresh(std::function<void()> refresh) { m_journalRefresh = std::move(refresh); }

    // Toolbar and menu commands.
    void Toolbar1_ButtonClick(const QString& key);
    void MenuNew_Click();
    void MenuCopy_Click();
    void MenuRed_Click();
    void MenuBlue_Click();
    void MenuCheck_Click();
    void MenuFirst_Click();
    void MenuPre_Click();
    void MenuNext_Click();
    void MenuLast_Click();
    void MenuInsertRow_Click();
    void MenuDelRow_Click();
    void MenuCopyRow_Click();
    void MenuLockCols_Click();
    void MenuPreview_Click();
    void MenuPrint_Click();
    void MenuDesignModle_Click();
    void MenuDefaultPrint_Click();
    void pickForActiveControl();
    void pickGridValue(int col);
    void importPickedItems();

    bool loadBill();
    // Lines handed over from other bills (push-down), written from the first free row on, with
    // the head fields they carry; a null text leaves its head field as it is.
    void appendLines(const BillData& pushed);
    bool askSaveChanges();
    // The bill's rows put into a report of the kind's template; nullptr when that failed.
    std::unique_ptr<rk::Report> initReport();

    // Read by the commands, the journal and the tests.
    const BillLayout& layout() const { return m_layout; }
    int lookupFieldCount() const { return int(m_layout.lookupFields.size()); }
    int textFieldCount() const { return int(m_layout.textFields.size()); }
    int warehouseField() const { return m_layout.warehouseField; }
    int gridColumnCount() const { return m_layout.gridColumnCount(); }
    QString sumColumns() const { return m_layout.sumColumns; }
    const ColumnRoles& roles() const { return m_layout.roles; }
    bool isChanged() const { return m_isChanged; }
    int mode() const { return m_mode; }
    qint64 billId() const { return m_billId; }
    bool isRed() const { return m_red; }
    bool isFromJournal() const { return m_fromJournal; }
    const QString& serial() const { return m_serial; }
    HeadLookup* headLookup(int index) const { return m_lookups.value(index - 1); }
    // A count's lines as counted; nullptr for another kind.
    CountLines* countLines() const { return m_countLines.get(); }
    // The warehouse a count's lines are booked in: the head's, else the default one.
    qint64 countedWarehouse() const;
    // The book quantities of the counted warehouse at the bill's date, this bill left out.
    QHash<qint64, double> bookQuantities(db::Connection& connection) const;
    ui::ListPopup* cmbEntry = nullptr;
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
    QAction* menu(const QString& name) const { return m_menus.value(name); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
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
    void readLayout(db::Connection& connection);
    void buildHeadFields();
    void setHeadTabOrder();
    void setBillNoEditable(bool editable);
    void focusFirstField();
    void buildGridColumns();
    void readOptions();
    void Form_Activate();
    void runModeSetup();
    void initNewBill();
    void dateToday();
    void initModifyBill();
    void initSplitBill();
    void initViewBill();
    void thdate_Change();
    void headChosen();
    void thdate_GotFocus();
    void setCaptionFor(const QString& prefix);

    // What the set says of the code in a lookup cell being left.
    struct CheckedCode {
        QString number;          // the code looked up
        bool known = false;
        bool failed = false;     // the set could not be asked (the operator has been told)
        bool byBarcode = false;  // the text was a goods item's barcode
        std::optional<double> stockCost;
    };
    CheckedCode askSet(int row, int col, bool withList);
    void connectGrid();
    void fps1_LeaveCell(int row, int col, int newRow, int newCol, bool* cancel);
    bool leaveLookupCell(int row, int col, bool toQuantity);
    int quantityColumn() const;
    void fillFoundGoods(int row, int col, std::optional<double> stockCost);
    void offerSellingPrice(int row);
    void showSellingPrices();
    qint64 customerId() const;
    // Scanning (frmMainBillScanning.cpp): the goods cell takes barcodes while the set keeps all
    // its kinds.
    bool scansGoods(int col) const;
    void takeScannedGoods(int row, int col, std::optional<double> stockCost);
    void refuseUnknownScan(int row, int col, const QString& text);
    // A committed cell: a quantity a scanner typed is refused, anything else taken.
    void fps1_Edited(int row, int col);
    void refuseScannedQuantity(int row, int col);
    void bookCountedGoods(int row);
    void showBookQuantities();
    void rebookCount();
    void withBook(const std::function<void(const QHash<qint64, double>&)>& use);
    bool priceIsEmpty(int row) const;
    bool takesPurchasePrice(int row) const;
    bool takesStockCost(int row) const;
    void clearItemCells(int row, bool withPrice);
    void fps1_EditChange(int row, int col);
    void fps1_Change(int row, int col);
    void fps1_GotFocus();
    void fps1_LostFocus(QWidget* newFocus);
    void fps1_KeyDown(int key, bool* handled);
    void fps1_TextTipFetch(int row, int col, QString* text, bool* show);
    void setSumCell(int row, int col);
    void updateTotals();
    void paintRow(int row, bool active);
    void setRowCommandsEnabled(bool enabled);
    void setButtonEnabled(int position, bool enabled);
    bool isLookupColumn(int col) const;
    QString typedText(int row, int col) const;
    bool typingInto(int row, int col) const;
    LookupSearch::Request typedRequest(int row, int col) const;
    void showItemPopup(int col, int row, int linkKind, int classId, const QList<QStringList>& rows);
    void refreshPopup();
    void showTypedList(const LookupSearch::Request& request, const QList<QStringList>& rows);
    bool dropPopupRefresh(int row, int col);
    void stopPopupRefresh();
    void cmbEntry_ItemChosen(int row);
    void pickBatch();
    void fillPickedRow(int row, const PickedGood& good);
    void commitActiveCell();

    void connectCommands();
    void toggleOption(const QString& menuName, int& option);
    void emptyHead();
    void emptyLines();
    void setDirection(bool red);
    void keepFocusInBill();
    void setNavigationVisible(bool visible);
    void browse(int step);
    void showBrowsePosition();
    bool checkStoredBill();
    QString savedAwayNote() const;
    bool printable();
    bool Form_Unload();
    void writeSettings();
    void refreshJournal();
    BillData gatherBill() const;
    bool saveNewBill();
    bool saveChangedBill();
    bool passesChecks(bool newBill, const BillData& bill);
    // A sale past its customer's 信用额度 goes on only as the set's 信用额度控制 and the operator allow.
    bool creditAllows(const BillData& bill, qint64 billId);
    bool refuse(const std::optional<BillRefusal>& refusal);
    bool checkRequiredCells();
    bool writeBill(const BillData& bill, bool newBill);
    // Shows `bill` as saved by `result`; true.
    bool showSaved(const BillData& bill, const SaveResult& result, bool newBill);
    // Tells why a save did not go through; false.
    bool refuseSave(const QString& text);
    // The answer to the save that gave `lost` was lost: learns whether the bill is in the set,
    // and then its id and numbers where `lost` lacks them. Where that cannot be learned yet,
    // says so and keeps `lost` to learn it at the next save.
    WriteOutcome::Found learnOutcome(db::Connection& connection, SaveResult& lost);
    void newBill();
    void copyBill();
    void showBill(const StoredBill& bill);
    void showBillState(const StoredBill& bill);

    BillModuleState& m_state;
    int m_mode;                     // EditorOpening::Mode
    qint64 m_billId;                // the bill on screen; 0 until a new bill is saved
    QStringList m_billIds;          // the journal's bills, for browsing
    bool m_fromJournal;
    bool m_loading = false;         // a stored bill is being put on screen
    bool m_red = false;
    QString m_serial;               // the running number of the bill on screen
    BillLayout m_layout;
    std::optional<billnumbering::NumberingReads> m_openingNumbers;   // read with the layout
    BillHeadPanel* m_head = nullptr;
    ui::GridLink* m_link = nullptr;
    QHash<QString, QAction*> m_menus;
    std::unique_ptr<clsBaseItem> m_baseItem;
    std::unique_ptr<clsOtherBase> m_otherBase;
    std::unique_ptr<SaleLinePrices> m_salePrices;   // a bill priced to a customer
    std::unique_ptr<CountLines> m_countLines;       // a count typed as counted
    bool m_isChanged = false;
    bool m_saveSucceeded = false;
    // The last save, whose answer was lost, and which may be in the set.
    std::optional<SaveResult> m_unsettled;
    // The write key of the save last reported saved, while the editor shows that bill.
    QString m_savedKey;
    // Kind and number of the bill a save put away to open a new bill; empty once another is shown.
    QString m_savedAway;
    bool m_filling = false;
    bool m_shown = false;
    int m_boxHeight = 0;            // pixels, of every box in the head
    bool m_cellAccepted = true;
    QString m_lastRejected;
    ScanNotice* m_scanNotice = nullptr;
    ScanPace m_scanPace;
    bool m_quantityRefused = false;   // the cursor stays in the quantity just refused
    bool m_enterOnGoods = false;   // the key that leaves the goods cell is Enter
    QString m_popupCell;            // "col,row" of the cell the popup serves
    // The popup follows the typing once the keys waiting have been read, so keys typed while
    // a list was being fetched cost one list, not one each.
    QTimer* m_popupRefresh = nullptr;
    int m_refreshRow = 0, m_refreshCol = 0;
    LookupSearch* m_search = nullptr;
    // A lookup cell left before its list came: the code the list would have put in, looked up
    // with it in one exchange.
    std::optional<CheckedCode> m_checked;
    int m_billIndex = 0;            // position in the journal's bill list
    QList<HeadLookup*> m_lookups;
    std::function<void()> m_journalRefresh;
};
