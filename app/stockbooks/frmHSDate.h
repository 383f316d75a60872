#pragma once

#include <QDate>
#include <QDialog>

class QPushButton;
namespace ui { class DatePicker; }

// The range of a first-in-first-out costing run (请选择核算日期). Accepted only with a start on
// or before the end and, while the set keeps all its kinds, not in a closed period.
class frmHSDate : public QDialog {
    Q_OBJECT
public:
    explicit frmHSDate(QWidget* parent = nullptr);

    void initDates();
    void cmdOK_Click();
    QDate beginDate() const;
    QDate endDate() const;

    ui::DatePicker* dtp1 = nullptr;
    ui::DatePicker* dtp2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    bool startsInClosedPeriod();
    bool leavesOutLaterBills();
};
