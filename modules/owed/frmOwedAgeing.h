#pragma once

#include "common/owed/OwedKinds.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportResultWindow.h"

class CodeBox;
class QLineEdit;
class QPushButton;
namespace ui { class DatePicker; }

// 账龄分析: what each customer (or supplier) still owes on its bills on a day, by the bills'
// age in days, in bands the operator sets (30,60,90 gives 0-30天, 31-60天, 61-90天 and
// 90天以上; the bands are kept), with what was paid ahead on account and the balance. Enter or a
// double-click opens the party's statement up to that day.
class frmOwedAgeing : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmOwedAgeing(owed::Side side, QWidget* parent = nullptr);

    bool findInfo();
    const QList<int>& bandEnds() const { return m_bands; }

    ui::DatePicker* dtpAsOf = nullptr;
    QLineEdit* txtBands = nullptr;
    CodeBox* txt[2] = {};
    QPushButton* cmdXPOK = nullptr;

protected:
    QStringList headerTexts() const override;
    void finishReport(rk::Report& report) override;
    void relationReport() override;

private:
    QList<reportgrid::Column> columns() const;
    QStringList printedColumns() const;

    owed::Side m_side;
    QList<int> m_bands{30, 60, 90};
};
