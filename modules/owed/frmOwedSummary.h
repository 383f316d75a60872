#pragma once

#include "common/owed/OwedKinds.h"
#include "modules/report/ReportResultWindow.h"

class CodeBox;
class QPushButton;
namespace ui { class DatePicker; }

// 应收汇总表 / 应付汇总表: per customer (or supplier) in a code range, the balance before the
// start date, what its bills raised and its payments lowered up to the end date, and the
// closing balance, with their 合计. Enter or a double-click opens the party's statement.
class frmOwedSummary : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmOwedSummary(owed::Side side, QWidget* parent = nullptr);

    bool findInfo();

    CodeBox* txt[2] = {};
    ui::DatePicker* dtp[2] = {};
    QPushButton* cmdXPOK = nullptr;

protected:
    QStringList headerTexts() const override;
    void relationReport() override;

private:
    owed::Side m_side;
};
