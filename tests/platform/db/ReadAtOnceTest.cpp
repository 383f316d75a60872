// Rows read at once (Connection::forEachRowAtOnce), on a file and on a server alike: every row
// in order with the values a query gives, and a callback that writes on the same connection.
#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"

namespace {

class ReadAtOnceTest : public testing_support::AccountSetFixture {};

TEST_F(ReadAtOnceTest, RowsComeAsAQueryGivesThemAndTheCallbackMayWrite)
{
    db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                                "INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) "
                                "SELECT 99, i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'n' || i END FROM n"));
    const QString sql = QStringLiteral("SELECT finterid, fbillnumber FROM tblBillNoAdd WHERE ftypeid = ? ORDER BY finterid");
    const QList<QVariantList> expected = db().query(sql, {99}).rows();

    QList<QVariantList> read;
    const qint64 count = db().forEachRowAtOnce(sql, {99}, [&](const db::RowView& row) {
        read << QVariantList{row.value(0), row.value(1)};
        if (row.integer(0) % 1000 == 0)
            db().execute(QStringLiteral("UPDATE tblBillNoAdd SET fposition = 1 WHERE ftypeid = 99 AND finterid = ?"),
                         {row.integer(0)});
    });
    EXPECT_EQ(count, 2500);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE ftypeid = 99 AND fposition = 1")).toInt(), 2);
}

} // namespace
