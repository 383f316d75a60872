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

// A number read as text is the value it reads as written out in plain decimals, whole numbers
// and reals alike, as a report shows every cell of its lines; its QVariant keeps its own text.
TEST_F(ReadAtOnceTest, NumbersReadAsTextArePlainDecimals)
{
    const QString sql = QStringLiteral(
        "SELECT 42, -7, 0, CAST(0.1 AS REAL), CAST(-2.5 AS REAL), CAST(1e20 AS REAL), CAST(1e-7 AS REAL), "
        "CAST(123456789.125 AS REAL), CAST(1 AS REAL) / 3, CAST(3 AS REAL), CAST(-0.000123 AS REAL)");
    const QStringList values{"42", "-7", "0", "0.1", "-2.5", "1e+20", "1e-07", "123456789.125", "0.3333333333333333", "3",
                             "-0.000123"};
    QStringList expected = values;
    expected[5] = QStringLiteral("100000000000000000000");
    expected[6] = QStringLiteral("0.0000001");
    QStringList texts;
    QStringList read;
    db().forEachRowAtOnce(sql, {}, [&](const db::RowView& row) {
        for (int c = 0; c < row.fieldCount(); ++c) {
            texts << row.text(c);
            read << row.value(c).toString();
        }
    });
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(read, values);
}

} // namespace
