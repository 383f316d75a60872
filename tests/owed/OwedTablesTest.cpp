// A set made before money owed was kept gains its tables, start rows and rights, empty, both
// when the option of all kinds is turned on and at the upgrade of the log-in, and keeps what it
// has when either runs again.
#include "app/admin/AllKindsSwitch.h"
#include "app/login/AccountSetUpgrade.h"
#include "tests/support/AccountSetFixture.h"

#include <functional>

namespace {

class OwedTablesTest : public testing_support::AccountSetFixture {
protected:
    // The set as an earlier build left it: none of the tables or rows of money owed.
    void makeEarlier()
    {
        for (const char* table : {"tblPayment", "tblPaymentEntry", "tblOwedBal", "tblCreditLimit", "tblPayAccount"})
            db().execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        db().execute(QStringLiteral("DELETE FROM tblMaxBillNo WHERE fTypeId IN (10, 11)"));
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 60"));
        db().execute(QStringLiteral("DELETE FROM tblSystemPrivillenge WHERE fitemid IN (16, 17, 47, 48) OR fitemid BETWEEN 261 AND 274"));
    }

    int count(const char* sql) { return db().scalar(QString::fromLatin1(sql)).toInt(); }

    void expectKept()
    {
        EXPECT_TRUE(db().tableExists(QStringLiteral("tblPayment")));
        EXPECT_EQ(count("SELECT count(*) FROM tblPayAccount"), 4);
        EXPECT_EQ(count("SELECT count(*) FROM tblMaxBillNo WHERE fTypeId IN (10, 11)"), 2);
        EXPECT_EQ(count("SELECT count(*) FROM tblSystemPrivillenge WHERE fnumber IN ('J', 'J01', 'J02', 'J03', 'J20', 'K', 'K01', "
                        "'K02', 'K03', 'K20', 'R30', 'R31')"),
                  12);
        EXPECT_EQ(count("SELECT count(*) FROM tblSystemInfo WHERE ftypeid = 60 AND fvalue = '0'"), 1);
    }
};

TEST_F(OwedTablesTest, AnEarlierSetGainsThemOnceWhicheverComesFirst)
{
    const std::function<void()> ways[] = {
        [this] {
            db::Transaction tx(db());
            AllKindsSwitch::turn(db(), 52);
            tx.commit();
        },
        [this] { AccountSetUpgrade::run(db()); },
    };
    for (const auto& way : ways) {
        makeEarlier();
        way();
        expectKept();
        // What the set keeps stays as it is the next time.
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 60"));
        db().execute(QStringLiteral("INSERT INTO tblPayAccount (fitemid, fnumber, fname) VALUES (5, '05', '银联')"));
        way();
        EXPECT_EQ(count("SELECT count(*) FROM tblPayAccount"), 5);
        EXPECT_EQ(count("SELECT count(*) FROM tblSystemInfo WHERE ftypeid = 60 AND fvalue = '1'"), 1);
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = 47"));
    }
}

} // namespace

namespace {

TEST_F(OwedTablesTest, AKeptPaymentKeepsTheOptionOn)
{
    db().execute(QStringLiteral("INSERT INTO tblPayment (finterid, ftrantype, fbillno, fdate, fpartnerid, famount, faccountid) "
                                "VALUES (1, 11, 'FK2401050001', '2024-01-05', 1, 10, 1)"));
    const QString refusal = AllKindsSwitch::offRefusal(db());
    EXPECT_TRUE(refusal.contains(QStringLiteral("FK2401050001（付款单）"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("不能关闭“启用多仓库与全部单据”"))) << refusal.toStdString();
    db().execute(QStringLiteral("DELETE FROM tblPayment"));
    db().execute(QStringLiteral("DELETE FROM icstockbill WHERE ftrantype IN (2, 4, 7, 8, 9)"));
    EXPECT_EQ(AllKindsSwitch::offRefusal(db()), QString());
}

} // namespace
