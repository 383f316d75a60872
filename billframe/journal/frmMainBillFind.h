#pragma once

#include "billframe/journal/ConditionGrid.h"
#include "billframe/JournalProfile.h"
#include "billframe/journal/QueryConditions.h"
#include "billframe/journal/JournalSetup.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class clsBaseItem;
class frmMainBillResult;
struct BillModuleState;
namespace ui {
class CodeCombo;
class DatePicker;
}

// The bill query dialog of a module: simple conditions or the condition grid, and the four
// state lists. Its OK fills the journal with the conditions and closes it; the journal's
// 过滤 opens it again with the same conditions.
class frmMainBillFind : public QDialog {
    Q_OBJECT
public:
    static constexpr int ConditionRows = ConditionGrid::ConditionRows;
    using GridColumn = ConditionGrid::Column;

    frmMainBillFind(BillModuleState& state, const JournalProfile& profile, QWidget* parent = nullptr);
    ~frmMainBillFind() override;

    void setJournal(frmMainBillResult* journal) { m_journal = journal; }
    // Read with the condition fields; empty where that read failed.
    const JournalSetup& setup() const { return m_setup; }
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
    ConditionGrid* fps1 = nullptr;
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

    BillModuleState& m_state;
    const JournalProfile m_profile;
    frmMainBillResult* m_journal = nullptr;
    JournalSetup m_setup;
    std::unique_ptr<clsBaseItem> m_baseItem;
};
