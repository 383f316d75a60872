// A number read as text reads as its plain decimals on either engine: reports, lists and
// exports show what the row holds, so 3000000 is never "3e+06".
#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class NumberTextTest : public testing_support::AccountSetFixture {
protected:
    // The texts of one row of `sql`, read by a clerk on a server set.
    QStringList texts(const QString& sql)
    {
        if (onServer() && !clerk) {
            clerk = std::make_unique<testing_support::ClerkOperator>(db(), setPath());
            clerk->logInWith({});
        }
        db::Connection* reader = clerk ? clerk->connection().get() : &db();
        QStringList out;
        reader->forEachRow(sql, {}, [&](const db::RowView& row) {
            for (int i = 0; i < row.fieldCount(); ++i) {
                // A report's reading thread takes the same text in UTF-8.
                QByteArray utf8;
                row.appendUtf8(i, utf8);
                EXPECT_EQ(QString::fromUtf8(utf8), row.text(i)) << "column " << i << " of " << sql.toStdString();
                out << row.text(i);
            }
        });
        return out;
    }

    std::unique_ptr<testing_support::ClerkOperator> clerk;
};

TEST_F(NumberTextTest, RealsAndDecimalsReadAsPlainDecimals)
{
    // Reals as a sum gives them, and decimals as a money column keeps them.
    const QString reals = QStringLiteral(
        "SELECT CAST(3000000 AS REAL), CAST(30000000000 AS REAL), CAST(-1104074096436.5 AS REAL), CAST(0.1 AS REAL),"
        " CAST(0.0000001 AS REAL), CAST(2.5 AS REAL)");
    EXPECT_EQ(texts(onServer() ? QString(reals).replace(QStringLiteral("REAL"), QStringLiteral("double precision")) : reals),
              (QStringList{QStringLiteral("3000000"), QStringLiteral("30000000000"), QStringLiteral("-1104074096436.5"),
                           QStringLiteral("0.1"), QStringLiteral("0.0000001"), QStringLiteral("2.5")}));
    if (onServer())
        EXPECT_EQ(texts(QStringLiteral("SELECT CAST(3000000.00 AS numeric), CAST(166.125 AS numeric(18, 4)), CAST(12 AS numeric)")),
                  (QStringList{QStringLiteral("3000000"), QStringLiteral("166.125"), QStringLiteral("12")}));
}

// The server writes a real in the fewest digits that read back as it, with an exponent when it
// is very large or very small; either way it reads in its plain decimals, and a negative zero as 0.
TEST_F(NumberTextTest, RealsOfEveryMagnitudeReadInTheirShortestPlainDecimals)
{
    const QString real = onServer() ? QStringLiteral("double precision") : QStringLiteral("REAL");
    const QString sql = QStringLiteral(
        "SELECT CAST(0.1 AS %1) + CAST(0.2 AS %1), CAST(1e15 AS %1), CAST(1e16 AS %1), CAST(-25e17 AS %1),"
        " CAST(0.0001 AS %1), CAST(0.00001 AS %1), CAST(-123456789.125 AS %1), CAST(100 AS %1) / 3, -CAST(0 AS %1)")
                            .arg(real);
    EXPECT_EQ(texts(sql), (QStringList{QStringLiteral("0.30000000000000004"), QStringLiteral("1000000000000000"),
                                       QStringLiteral("10000000000000000"), QStringLiteral("-2500000000000000000"),
                                       QStringLiteral("0.0001"), QStringLiteral("0.00001"), QStringLiteral("-123456789.125"),
                                       QStringLiteral("33.333333333333336"), QStringLiteral("0")}));
}

// A row read whole, as a goods item's prices and number fields are read when its code is
// typed, gives its reals as text in the same plain decimals.
TEST_F(NumberTextTest, RecordsetTextsOfRealsArePlainDecimals)
{
    const QString type = onServer() ? QStringLiteral("double precision") : QStringLiteral("REAL");
    const db::Recordset rs = db().query(QStringLiteral("SELECT CAST(3000000 AS %1) AS a, CAST(0.0000001 AS %1) AS b, "
                                                       "CAST(2.5 AS %1) AS c, CAST(NULL AS %1) AS d").arg(type));
    EXPECT_EQ((QStringList{rs.text(QStringLiteral("a")), rs.text(QStringLiteral("b")), rs.text(QStringLiteral("c")),
                           rs.text(QStringLiteral("d"))}),
              (QStringList{QStringLiteral("3000000"), QStringLiteral("0.0000001"), QStringLiteral("2.5"), QString()}));
}

// A server's real or decimal reads back as the double it stands for, whatever form the server
// writes it in: digits, an exponent, the words for what is not a number and for the infinities,
// and a decimal beyond a double's range, which becomes the infinity or the zero of its sign.
TEST_F(NumberTextTest, AServersNumbersReadAsTheDoublesTheyStandFor)
{
    if (!onServer())
        GTEST_SKIP() << "runs in the server pass";
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* sql;
        double expected;
    } cases[] = {
        {"CAST(0.1 AS double precision)", 0.1},
        {"CAST(-123456789.125 AS double precision)", -123456789.125},
        {"CAST(1.7976931348623157e308 AS double precision)", 1.7976931348623157e308},
        {"CAST(4.9e-324 AS double precision)", 4.9e-324},
        {"-CAST(0 AS double precision)", -0.0},
        {"CAST('Infinity' AS double precision)", infinity},
        {"CAST('-Infinity' AS double precision)", -infinity},
        {"CAST(166.125 AS numeric(18, 4))", 166.125},
        {"CAST('1e400' AS numeric)", infinity},
        {"CAST('-1e400' AS numeric)", -infinity},
        {"CAST('-1e-400' AS numeric)", -0.0},
        {"CAST('Infinity' AS numeric)", infinity},
    };
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("SELECT %1").arg(QLatin1String(c.sql));
        const double read = db().query(sql).rows().value(0).value(0).toDouble();
        EXPECT_EQ(read, c.expected) << c.sql;
        EXPECT_EQ(std::signbit(read), std::signbit(c.expected)) << c.sql;
        double viaRow = 0;
        db().forEachRowAtOnce(sql, {}, [&viaRow](const db::RowView& row) { viaRow = row.number(0); });
        EXPECT_EQ(viaRow, c.expected) << c.sql;
    }
    for (const char* nan : {"CAST('NaN' AS double precision)", "CAST('NaN' AS numeric)"})
        db().forEachRowAtOnce(QStringLiteral("SELECT %1").arg(QLatin1String(nan)), {},
                              [nan](const db::RowView& row) { EXPECT_TRUE(std::isnan(row.number(0))) << nan; });
}

} // namespace
