#pragma once

#include "tests/support/LoggedInFixture.h"

#include "common/Session.h"

#include <QString>

// A set keeping all its kinds, started and current in May 2024, with two customers (01 甲商店,
// 02 乙商店) and a supplier (01 丙工厂), no bills, and the administrator logged in (on a server
// through the set's functions on the clerks' role). The bills a test needs are put in as rows;
// the work under test goes through the windows.
class OwedFixture : public testing_support::LoggedInFixture {
public:
    static constexpr qint64 Warehouse = 901;
    static constexpr qint64 Shop1 = 9101, Shop2 = 9102, Factory = 9201;

protected:

    void adjustSession(Session& s) override;
    void SetUp() override;
    void TearDown() override;

    // A 销售出库单 (kind 4) to `customer` or a 采购入库单 (kind 1) from `supplier` of one line
    // of `amount` (negative: a red bill), checked unless `checked` is false.
    void addSale(qint64 id, const QString& date, qint64 customer, double amount, bool checked = true);
    void addPurchase(qint64 id, const QString& date, qint64 supplier, double amount, bool checked = true);
    QString billNo(qint64 id) const { return QStringLiteral("XS%1").arg(id); }
    void setSystemRow(int row, const QString& value);
};
