#pragma once

#include "modules/owed/OwedPeriodWindow.h"

// 收款单查询 / 付款单查询: the payments dated in a range, of the parties in a code range, with
// what each sets against bills, what it leaves on account and whether it is checked, and their
// 合计. Enter or a double-click opens the payment in its editor.
class frmPaymentList : public OwedPeriodWindow {
    Q_OBJECT
public:
    explicit frmPaymentList(owed::Side side, QWidget* parent = nullptr);

protected:
    ReportRows read(db::Connection& c, const QDate& from, const QDate& to, const CodeRange& codes) const override;
    void relationReport() override;
};
