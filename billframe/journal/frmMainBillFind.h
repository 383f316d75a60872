#pragma once

#include "billframe/JournalProfile.h"
#include "billframe/journal/QueryConditions.h"
#include "billframe/journal/QueryField.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class clsBaseItem;
class clsOtherBase;
class frmMainBillResult;
struct BillModuleState;
namespace ui {
class CodeCombo;
class DatePicker;
class SpreadGrid;
}

// The bill query dialog of a module: simple conditions or the condition grid, and the four
// state lists. Its OK fills the journal with the conditions and closes it; the journal's
// 过滤 opens it again with the same conditions.
class frmMainBillFind : public QDialog {
    Q_OBJECT
public:
    static constexpr int ConditionRows = 10;
    // Columns Field, Kind, ClassId, NumberOrName and ItemType are hidden lists kept at the index
    // of the chosen title; Symbol stays hidden and empty, since the words name the operator.
    enum GridColumn { Conjunction = 1, Title, Field, Kind, Operator, Symbol, Value, ClassId, NumberOrName, ItemType };

    frmMainBillFind(BillModuleState& state, const JournalProfile& profile, QWidget* parent = nullptr);
    ~frmMainBillFind() override;

    void setJournal(frmMainBillResult* journal) { m_journal = journal; }
    // The conditions as the controls hold them now.
    QueryConditions conditions() const;
    // Remembers the period choice for the next query.
    void saveChoices() const;

    void cmdXPOK_Click();
    void clearConditions();
    void pickConditionValue();
    void pickTextValue(int box);

    QCheckBox* Check1 = nullptr;
    QWidget* simpleFrame = nullptr;
    QWidget* conditionFrame = nullptr;
    std::array<ui::DatePicker*, 2> dtp{};
    QList<QLineEdit*> txt;          // one per condition box of the profile
    QList<QToolButton*> ImgSeek;
    ui::SpreadGrid* fps1 = nullptr;
    std::array<ui::CodeCombo*, 5> PC{};   // 1 to 4 as the lists are numbered; 4 only for kinds with a direction
    QPushButton* cmdClearSeek = nullptr;
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSimpleFrame();
    QWidget* buildConditionFrame();
    QWidget* buildLists();
    void loadConditionGrid();
    void initConditionCombos();
    void applySelectionMode();
    void fps1_ComboCloseUp(int row, int col, int index);
    void chooseField(int row, int index);
    void fps1_LeaveCell(int row, int col, int newRow, int newCol, bool* cancel);
    bool rowComplete(int row) const;

    BillModuleState& m_state;
    const JournalProfile m_profile;
    frmMainBillResult* m_journal = nullptr;
    QList<QueryField> m_fields;
    std::unique_ptr<clsBaseItem> m_baseItem;
    std::unique_ptr<clsOtherBase> m_otherBase;
};
