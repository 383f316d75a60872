// The one table of bill kinds agrees with the account set's own rows and views.
#include "common/BillKinds.h"
#include "tests/support/AccountSetFixture.h"

namespace {

using testing_support::AccountSetFixture;

class BillKindsTest : public AccountSetFixture {};

TEST_F(BillKindsTest, KindsMatchTheNumberingRowsAndJournalViews)
{
    ASSERT_EQ(billkinds::all().size(), 10);
    for (const BillKind& k : billkinds::all()) {
        // Compares addresses, so find() must hand back the table's own entry; an equal copy would
        // fail.
        EXPECT_EQ(billkinds::find(k.kind), &k);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fDefaultBillName FROM tblMaxBillNo WHERE fTypeId = ?"), {k.kind}).toString(),
                  k.name);
        const QVariant journalView = db().scalar(QStringLiteral("SELECT fView FROM tblFindInfo WHERE fTypeId = ?"), {k.kind});
        // A kind may have no row in tblFindInfo; the scalar is then invalid and the view name goes
        // unchecked. The next two checks still tie that absence to the kind: it must be neither
        // issued nor by option, and its right letter must be empty.
        if (journalView.isValid())
            EXPECT_EQ(journalView.toString(), k.view) << k.kind;
        EXPECT_EQ(journalView.isValid(), k.issued() || k.byOption) << k.kind;
        EXPECT_EQ(k.rightLetter.isEmpty(), !journalView.isValid()) << k.kind;
        QVariantList rights;
        // A right's number is the kind's letter plus an action code, and the count below must be
        // all four or none. For an empty letter the bare codes are looked up and must match
        // nothing.
        for (const char* act : {"01", "02", "03", "20"})
            rights << QString(k.rightLetter + QLatin1String(act));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSystemPrivillenge WHERE fnumber IN (?, ?, ?, ?)"), rights)
                      .toInt(),
                  k.rightLetter.isEmpty() ? 0 : 4)
            << k.kind;
    }
    EXPECT_EQ(billkinds::find(10), nullptr);
    EXPECT_EQ(billkinds::find(-1), nullptr);
    EXPECT_THROW(billkinds::of(10), std::out_of_range);
    EXPECT_EQ(billkinds::issuedKinds(1), (QList<int>{1, 5}));
    EXPECT_EQ(billkinds::issuedKinds(-1), QList<int>{3});
}

// The reports' in/out columns take each kind's lines on the side its stock sign says.
TEST_F(BillKindsTest, ReportsFollowTheStockSign)
{
    const qint64 item = db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    for (const BillKind& k : billkinds::all()) {
        const qint64 id = db().scalar(QStringLiteral("SELECT max(finterid) + 1 FROM icstockbill")).toLongLong();
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fOperator)"
                                    " VALUES (?, 'K' || ?, '2099-01-01', ?, 1)"), {id, id, k.kind});
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, famount)"
                                    " VALUES (?, 1, 1, ?, 2, 10)"), {id, item});
        // total() gives 0.0 rather than NULL over no rows, so a kind with stock sign 0 can still
        // be compared: its 2 units show in neither column, while a positive sign gives 2 and 0, a
        // negative one 0 and 2.
        const db::Recordset rs = db().query(QStringLiteral(
            "SELECT total(fInQty), total(fOutQty) FROM vGBillSum1 WHERE fdate = '2099-01-01'"));
        const QVariantList row = rs.rows().value(0);
        EXPECT_EQ(row.value(0).toDouble(), k.stockSign > 0 ? 2.0 : 0.0) << k.kind;
        EXPECT_EQ(row.value(1).toDouble(), k.stockSign < 0 ? 2.0 : 0.0) << k.kind;
        // Both tables are cleared before the next kind, whose sums would otherwise include these 2
        // units.
        db().execute(QStringLiteral("DELETE FROM icstockbill WHERE finterid = ?"), {id});
        db().execute(QStringLiteral("DELETE FROM icstockbillentry WHERE finterid = ?"), {id});
    }
}

} // namespace
