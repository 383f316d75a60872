#pragma once

#include "tests/modules/report/ReportFixture.h"

namespace summarytest {

struct Sale {
    int itemId;
    double qty;
    QVariant amount;
    QVariant salesAmount = QVariant();
};

// A January of purchases, requisitions and sales worked out by hand: suppliers 供应商甲 (S1)
// and 供应商乙 (S2), department 生产部 (D1), customers 客户甲 (C1) and 客户乙 (C2), and in
// each a bill without a partner.
class SummaryFixture : public reporttest::ReportFixture {
protected:
    void SetUp() override;

    // A bill of `kind` whose partner column (fsupplyid, fdeptid or fcustomerid) holds `partnerId`;
    // the kinds with no partner of their own take it as a customer, which no summary reads.
    void bill(int id, int kind, const QString& date, int partnerId, const QList<Sale>& lines, int status = 1,
              int cancelled = 0);
    void january();
};

} // namespace summarytest
