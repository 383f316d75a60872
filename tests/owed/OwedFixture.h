#pragma once

#include "common/Session.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

#include <QDate>
#include <memory>

// A set that keeps all its kinds, starts in January 2025 and is in that month, emptied of bills,
// partners and money owed, with three customers and two suppliers. The test's work goes through
// work(): on a file the set itself; on a server a clerk logged in through the set's functions,
// whose role may write none of the tables of money owed, with the rights the work takes.
class OwedFixture : public testing_support::AccountSetFixture {
protected:
    static constexpr qint64 C1 = 901;   // 01 甲商店
    static constexpr qint64 C2 = 902;   // 02 乙超市
    static constexpr qint64 C3 = 903;   // 03 丙公司
    static constexpr qint64 S1 = 911;   // 01 东方厂
    static constexpr qint64 S2 = 912;   // 02 西山厂
    static constexpr qint64 Goods = 24;
    static constexpr qint64 Warehouse = 52;

    struct Bill {
        int kind = 4;
        QDate date;
        qint64 partner = 0;
        QList<double> amounts;   // per line: 销售金额 of a sale, amount of a purchase
        int status = 1;
        int cancelled = 0;
        bool red = false;
    };

    void SetUp() override;
    void TearDown() override;

    // Where the program's work on money owed goes.
    db::Connection& work() { return onServer() ? *clerk->connection() : db(); }
    // Adds the bill to the set, or to `to`, a twin of it.
    qint64 addBill(const Bill& bill, db::Connection* to = nullptr);
    // Empties `c` of bills, partners and money owed and gives it the fixture's month and parties.
    static void prepare(db::Connection& c);

    std::unique_ptr<testing_support::ClerkOperator> clerk;
};
