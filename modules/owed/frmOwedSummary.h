#pragma once

#include "modules/owed/OwedPeriodWindow.h"

// 应收汇总表 / 应付汇总表: per customer (or supplier) in a code range, the balance before the
// start date, what its bills raised and its payments lowered up to the end date, and the
// closing balance, with their 合计. Enter or a double-click opens the party's statement.
class frmOwedSummary : public OwedPeriodWindow {
    Q_OBJECT
public:
    explicit frmOwedSummary(owed::Side side, QWidget* parent = nullptr);

protected:
    ReportRows read(db::Connection& c, const QDate& from, const QDate& to, const CodeRange& codes) const override;
    void relationReport() override;
};
