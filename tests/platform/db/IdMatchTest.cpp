// Rows picked by a list of ids (db::matchAny), on a file and on a server alike: a few ids and
// many, and ids past what a 32-bit column holds, which match no row and refuse nothing.
#include "platform/db/Connection.h"
#include "platform/db/IdMatch.h"
#include "tests/support/AccountSetFixture.h"

#include <limits>

namespace {

class IdMatchTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                    "INSERT INTO tblBillNoAdd (ftypeid, finterid) SELECT 98, i FROM n"));
    }

    QList<qint64> matched(const QList<qint64>& ids)
    {
        const db::IdMatch match = db::matchAny(db(), ids);
        QList<qint64> found;
        for (const QVariantList& row : db().query(QStringLiteral("SELECT finterid FROM tblBillNoAdd WHERE ftypeid = 98 "
                                                                 "AND finterid %1 ORDER BY finterid").arg(match.condition),
                                                  {match.value}).rows())
            found << row.at(0).toLongLong();
        return found;
    }
};

TEST_F(IdMatchTest, PicksTheRowsOfTheIdsGiven)
{
    constexpr qint64 Beyond = qint64(std::numeric_limits<qint32>::max()) + 1;
    // Half the rows, given backwards: 3000, 2998, ... 2.
    QList<qint64> evens;
    for (qint64 id = 3000; id >= 2; id -= 2)
        evens << id;
    const QList<qint64> evensInOrder(evens.rbegin(), evens.rend());
    const struct {
        const char* name;
        QList<qint64> ids;
        QList<qint64> expected;
    } cases[] = {
        {"none", {}, {}},
        {"a few, one repeated, one with no row", {7, 3, 7, 4000}, {3, 7}},
        {"half the rows", evens, evensInOrder},
        {"past a 32-bit column", {5, Beyond, -Beyond, 2999}, {5, 2999}},
        {"half the rows and one past a 32-bit column", evens + QList<qint64>{Beyond}, evensInOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matched(c.ids), c.expected);
    }
}

} // namespace
