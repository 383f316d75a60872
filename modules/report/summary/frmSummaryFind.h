#pragma once

#include <QDialog>

class CodeBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class frmSummaryResult;
struct ReportTexts;
struct SummarySettings;
namespace ui { class DatePicker; }

// The query dialog of the purchase, issue and sales summaries, configured by the summary's
// settings: dates, goods and partner code ranges with pickers (F7), the bill status and, where
// the summary has it, the choice of summing per partner. 确定 runs the summary into its window
// and closes the dialog; the dialog keeps its entries for the window's 过滤.
class frmSummaryFind : public QDialog {
    Q_OBJECT
public:
    explicit frmSummaryFind(frmSummaryResult& result);

    void cmdXPOK_Click();
    void cmdXPClose_Click() { reject(); }
    // The dates and the range descriptions of the current entries.
    ReportTexts buildRangeText() const;

    ui::DatePicker* DTPicker1 = nullptr;
    ui::DatePicker* DTPicker2 = nullptr;
    CodeBox* txt[4] = {};
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* PC1 = nullptr;
    QCheckBox* Check1 = nullptr;   // only where the summary may sum per item only
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;

private:
    void initStatusCombo();
    void setDefaultDates();

    frmSummaryResult& m_result;
    const SummarySettings& m_settings;
};
