// What the clerk's windows read of a server set as they open, counted on the wire: the reads
// that fit in one answer come in one exchange, so that a window opens as quickly across town as
// in the next room.
#include "billframe/journal/BillQuery.h"
#include "common/mdlMain.h"
#include "tests/billframe/JournalDriving.h"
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

// The module's bill name, then the layout with the widths the designer chose and the new bill's
// number, the first free one after the counter, as the clerk opens the inbound editor.
TEST_F(OpeningRoundTripsTest, TheEditorOpensANewBillInAtMostTwoExchanges)
{
    const long before = roundTrips();
    state.start();
    frmMainBill editor(state);
    showEditor(editor);
    EXPECT_LE(roundTrips() - before, 2);

    // It opens as it always has: numbered, with its columns, and a code typed is found.
    EXPECT_FALSE(editor.txtBillNo->text().isEmpty());
    EXPECT_GT(editor.fps1->columnCount(), Name);
    typeInCell(editor, 1, Code, QStringLiteral("0101"));
    EXPECT_EQ(editor.fps1->text(1, Name), QStringLiteral("贴片电阻"));
}

// The module's bill name, the query dialog's fields with the journal's view, columns and the
// widths the operator left on it (or the presets, where he left none), then the first page of
// lines, as the clerk opens the inbound journal; nothing read again or written as the journal
// shows, the presets recorded once.
TEST_F(OpeningRoundTripsTest, TheJournalShowsItsFirstPageInAtMostThreeExchanges)
{
    constexpr int Shown = 3, Twips = 2400;
    for (const int type : {1, 0})
        db().execute(QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) VALUES (?, ?, ?, ?)"),
                     {state.profile.journal.widthKey(state.gBillKind), Twips + 15 * type, Shown, type});
    const qint64 lines = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry AS e JOIN icstockbill AS b "
                                                    "ON b.finterid = e.finterid WHERE b.ftrantype = 1 "
                                                    "AND coalesce(b.fcancellation, 0) = 0")).toLongLong();
    ASSERT_GT(lines, 0);
    journaldriving::answerQuery(prompts, QDate(2000, 1, 1), QDate(2099, 12, 31));
    journaldriving::inJournal(prompts, [&](frmMainBillResult& journal) {
        EXPECT_EQ(journal.vsf1->rowCount() - journal.vsf1->fixedRows() - 1, lines) << "every line, then 合计";
        EXPECT_NEAR(journal.vsf1->columnWidthTwips(Shown), Twips, 15) << "to a pixel";
    });
    const long before = roundTrips();
    state.start();
    openBillQuery(state, 0);
    EXPECT_LE(roundTrips() - before, 3);
}

TEST_F(OpeningRoundTripsTest, AJournalWithOnlyItsPresetsShowsInAtMostThreeExchangesAndKeepsThem)
{
    const QString key = state.profile.journal.widthKey(state.gBillKind);
    db().execute(QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) VALUES (?, 1800, 3, 0)"), {key});
    journaldriving::answerQuery(prompts, QDate(2000, 1, 1), QDate(2099, 12, 31));
    long shown = -1;
    journaldriving::inJournal(prompts, [&](frmMainBillResult&) { shown = roundTrips(); });
    const long before = roundTrips();
    state.start();
    openBillQuery(state, 0);
    EXPECT_LE(shown - before, 3);
    EXPECT_EQ(db().texts(QStringLiteral("SELECT fsequence || ':' || fwidth FROM t_GS_tableInfo WHERE ftablename = ? AND ftype = 0"), {key}),
              QStringList{QStringLiteral("3:1800")})
        << "the presets are recorded once, not again at each opening";
}

} // namespace
