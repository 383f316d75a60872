// What the clerk's windows read of a server set as they open, counted on the wire: the reads
// that fit in one answer come in one exchange, so that a window opens as quickly across town as
// in the next room.
#include "common/mdlMain.h"
#include "tests/billframe/RelayedBillFixture.h"

namespace {

constexpr int Code = 1, Name = 2;

class OpeningRoundTripsTest : public RelayedBillFixture {
protected:
    void SetUp() override
    {
        RelayedBillFixture::SetUp();
        if (IsSkipped())
            return;
        // The session's connection is open by the time a window is, as after a log-in.
        mdlMain::DbScope opened;
        ASSERT_TRUE(opened);
        opened->scalar(QStringLiteral("SELECT 1"));
    }

    long roundTrips() const { return clerk->relay().roundTrips(); }
};

// The module's bill name, the layout with the widths the designer chose, and the new bill's
// number, as the clerk opens the inbound editor.
TEST_F(OpeningRoundTripsTest, TheEditorOpensANewBillInAtMostThreeExchanges)
{
    const long before = roundTrips();
    state.start();
    frmMainBill editor(state);
    showEditor(editor);
    EXPECT_LE(roundTrips() - before, 3);

    // It opens as it always has: numbered, with its columns, and a code typed is found.
    EXPECT_FALSE(editor.txtBillNo->text().isEmpty());
    EXPECT_GT(editor.fps1->columnCount(), Name);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->text(1, Name), QStringLiteral("贴片电阻"));
}

} // namespace
