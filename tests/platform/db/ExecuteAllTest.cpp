// Statements sent together (Connection::executeAll), on a file and on a server alike: they run
// in the order given, and a failure among them keeps none of them and leaves the connection
// ready for the next work.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/FailureOf.h"

namespace {

using Statement = db::Connection::Statement;
using testing_support::failureOf;

class ExecuteAllTest : public testing_support::AccountSetFixture {
protected:
    static Statement add(int number, const QString& text)
    {
        return {QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES (99, ?, ?)"), {number, text}};
    }

    static Statement appendToAll(const QString& text)
    {
        return {QStringLiteral("UPDATE tblBillNoAdd SET fbillnumber = fbillnumber || ? WHERE ftypeid = 99"), {text}};
    }

    QList<QVariantList> rows()
    {
        return db().query(QStringLiteral("SELECT finterid, fbillnumber FROM tblBillNoAdd WHERE ftypeid = 99 ORDER BY finterid")).rows();
    }

};

TEST_F(ExecuteAllTest, EachStatementSeesWhatTheOnesBeforeItDid)
{
    db().executeAll({add(1, QStringLiteral("a")), appendToAll(QStringLiteral("b")), add(2, QStringLiteral("c")),
                     appendToAll(QStringLiteral("d"))});
    EXPECT_EQ(rows(), (QList<QVariantList>{{1, QStringLiteral("abd")}, {2, QStringLiteral("cd")}}));
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(ExecuteAllTest, AFailureAmongThemKeepsNoneAndNamesItsStatement)
{
    db().execute(add(1, QStringLiteral("kept")).sql, add(1, QStringLiteral("kept")).params);
    const QList<QVariantList> before = rows();
    const Statement twice = add(1, QStringLiteral("again"));
    const QList<Statement> failing = {add(2, QStringLiteral("x")), appendToAll(QStringLiteral("!")), twice,
                                      add(3, QStringLiteral("y"))};

    // On their own, and inside the caller's transaction, which then rolls back.
    EXPECT_EQ(failureOf([&] { db().executeAll(failing); }).sql(), twice.sql);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(failureOf([&] {
                  db::Transaction tx(db());
                  db().execute(add(4, QStringLiteral("z")).sql, add(4, QStringLiteral("z")).params);
                  db().executeAll(failing);
                  tx.commit();
              }).sql(),
              twice.sql);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(db().transactionDepth(), 0);

    // The connection goes on as before.
    db().executeAll({add(5, QStringLiteral("next"))});
    EXPECT_EQ(rows(), (QList<QVariantList>{{1, QStringLiteral("kept")}, {5, QStringLiteral("next")}}));
}

} // namespace
