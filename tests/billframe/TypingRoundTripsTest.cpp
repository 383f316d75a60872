// Lines typed into the editor on a server set, counted on the wire: the clerk waits for the
// server once a line, when the goods code is looked up, and keys typed before a list could be
// shown cost no list of their own.
#include "billframe/editor/HeadLookup.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/RelayedClerk.h"

#include <memory>

namespace {

constexpr int Code = 1, Name = 2, Qty = 6, Price = 7, Amount = 8;

class TypingRoundTripsTest : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "counts the exchanges with a server";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        setSession([&](Session& s) { s.connection.filePath = clerk->set(); });
    }

    void TearDown() override
    {
        clerk.reset();
        BillFixture::TearDown();
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
};

TEST_F(TypingRoundTripsTest, ATypedLineWaitsForTheServerOnce)
{
    frmMainBill editor(state);
    showEditor(editor);
    editor.headLookup(1)->setEntry(QStringLiteral("43"), QStringLiteral("01"), QStringLiteral("深圳华强电子有限公司"));
    // "101" is no code: the list for it puts in the first code that holds it, as it always has.
    const QStringList typed = {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("101")};
    const QStringList taken = {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("0101")};
    const long before = clerk->relay().roundTrips();
    for (int row = 1; row <= typed.size(); ++row) {
        typeInCell(editor, row, Code, typed.at(row - 1));
        typeInCell(editor, row, Qty, QString::number(row * 2));
        typeInCell(editor, row, Price, QStringLiteral("1.5"));
    }
    const long roundTrips = clerk->relay().roundTrips() - before;
    EXPECT_GE(roundTrips, typed.size());
    EXPECT_LE(roundTrips, typed.size() + 1);
    for (int row = 1; row <= typed.size(); ++row) {
        EXPECT_EQ(editor.fps1->text(row, Code), taken.at(row - 1)) << row;
        EXPECT_FALSE(editor.fps1->text(row, Name).isEmpty()) << row;
        EXPECT_EQ(editor.fps1->number(row, Amount), row * 2 * 1.5) << row;
    }
    EXPECT_EQ(editor.fps1->text(1, Name), QStringLiteral("贴片电阻"));
}

} // namespace
