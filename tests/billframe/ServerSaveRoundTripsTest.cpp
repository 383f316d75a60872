// The editor's save on a server set logged in through the set's functions, counted on the wire as
// a clerk far from the server: a new bill and a change each go in one exchange, the call and the
// commit together, where the program's SQL takes two.
#include "billframe/store/BillSaver.h"
#include "common/mdlMain.h"
#include "tests/billframe/RelayedBillFixture.h"
#include "tests/support/ClerkOperator.h"

namespace {

// The connection the program works on, which the save takes: the first one made through the
// relay. (The next bill's number after a save may be read on another meanwhile.)
constexpr int WorkConnection = 0;

class ServerSaveRoundTripsTest : public RelayedBillFixture {
protected:
    long trips() const { return clerk->relay().roundTripsOn(WorkConnection); }

    long savedCounted(frmMainBill& editor)
    {
        const long before = trips();
        editor.MenuSave_Click();
        EXPECT_TRUE(editor.saveSucceeded()) << prompts.messages().join(u'|').toStdString();
        return trips() - before;
    }
};

TEST_F(ServerSaveRoundTripsTest, ASaveThroughTheFunctionsIsOneExchange)
{
    testing_support::ClerkOperator storeman(db(), setPath());
    storeman.logInWith({11});
    {
        const mdlMain::DbScope scope(false);
        ASSERT_TRUE(scope);
        storeman.logInOn(*scope);
    }
    // The first save prepares its statements and proves the operator to the session.
    for (const long expected : {0L, 1L, 1L}) {
        frmMainBill editor(state);
        typeBill(editor);
        const long trips = savedCounted(editor);
        if (expected != 0)
            EXPECT_EQ(trips, expected);
    }
    const qint64 last = db().scalar(QStringLiteral("SELECT max(finterid) FROM icstockbill")).toLongLong();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fOperator FROM icstockbill WHERE finterid = ?"), {last}).toInt(),
              testing_support::ClerkOperator::kId);

    const mdlMain::DbScope scope(false);
    ASSERT_TRUE(scope);
    const long before = trips();
    EXPECT_TRUE(BillSaver(*scope, layout()).updateBill(last, bill({{13, 3, 1, 1}}), context()).saved());
    EXPECT_EQ(trips() - before, 1);
}

} // namespace
