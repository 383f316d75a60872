// The steps a server connection's exchange goes through, one by one, and what a batch of
// statements that came back short says of each statement: ran, refused, not run, or unknown.
#include "platform/db/server/BatchReach.h"
#include "platform/db/server/ExchangeState.h"

#include <gtest/gtest.h>

namespace {

using db::BatchReach;
using db::ExchangeState;
using Phase = ExchangeState::Phase;
using Reach = BatchReach::Reach;
using Writing = db::Connection::Writing;

TEST(ExchangeStateTest, AWriteOpensWithItsFirstStatementAndEndsOutsideAnyTransaction)
{
    ExchangeState state;
    EXPECT_TRUE(state.outside());
    EXPECT_FALSE(state.openingDue());
    // The write is only noted here: the phase says an opening is due, and the state counts as
    // writing before any statement has gone out.
    state.beginWrite(Writing::Alongside);
    EXPECT_EQ(state.phase(), Phase::OpeningDue);
    EXPECT_TRUE(state.writing());
    EXPECT_TRUE(state.alongside());
    EXPECT_TRUE(state.openingDue());
    // Nothing of it is on the server yet: a lost connection may be opened again under it.
    EXPECT_TRUE(state.mayRenew());

    // Taking the opening is what moves the phase from OpeningDue to Writing. The returned value
    // tells the caller what must travel with the next statement: the begin, the claims check and
    // the kind of writing.
    const ExchangeState::Opening opening = state.takeOpening();
    EXPECT_TRUE(opening.begins);
    EXPECT_TRUE(opening.checksClaims);
    EXPECT_EQ(opening.writing, Writing::Alongside);
    EXPECT_EQ(state.phase(), Phase::Writing);
    EXPECT_FALSE(state.openingDue());
    EXPECT_FALSE(state.mayRenew());
    // Taken once: the next statement carries nothing.
    EXPECT_FALSE(state.takeOpening().begins);

    // end() returns the phase it leaves, so the caller can still tell what kind of work was open
    // once the state has moved on.
    EXPECT_EQ(state.end(), Phase::Writing);
    EXPECT_TRUE(state.outside());
    EXPECT_FALSE(state.alongside());
}

TEST(ExchangeStateTest, AWriteEndedBeforeItsOpeningWentSentNothing)
{
    ExchangeState state;
    state.beginWrite(Writing::Alone);
    // OpeningDue as the answer, where a started write gives Writing, means takeOpening() was never
    // called, so no transaction was begun that would need ending. The due opening is dropped as
    // well, or the next statement would begin a write nobody asked for.
    EXPECT_EQ(state.end(), Phase::OpeningDue);
    EXPECT_TRUE(state.outside());
    EXPECT_FALSE(state.openingDue());
}

TEST(ExchangeStateTest, AWriteInsideAStreamIsASavepointOfTheStreamsTransaction)
{
    ExchangeState state;
    state.beginStream();
    EXPECT_FALSE(state.mayRenew());
    EXPECT_FALSE(state.outside());
    state.beginWrite(Writing::Alongside);
    EXPECT_EQ(state.phase(), Phase::StreamingWrite);
    // Short work of the stream's, and never alongside: the savepoint takes the turn alone.
    EXPECT_FALSE(state.writing());
    EXPECT_FALSE(state.alongside());
    EXPECT_FALSE(state.openingDue());
    // Ending the write steps back one level, to Streaming, and not outside: the stream's
    // transaction goes on until endStream().
    EXPECT_EQ(state.end(), Phase::StreamingWrite);
    EXPECT_EQ(state.phase(), Phase::Streaming);
    state.endStream();
    EXPECT_TRUE(state.outside());
}

TEST(ExchangeStateTest, TheClaimsCheckGoesWithTheNextExchangeOnce)
{
    ExchangeState state;
    state.checkClaimsNext();
    // An opening can be due with no write begun. The phase stays outside, and the opening taken
    // below has checksClaims set but begins unset, so the check opens no transaction.
    EXPECT_TRUE(state.openingDue());
    EXPECT_TRUE(state.outside());
    const ExchangeState::Opening opening = state.takeOpening();
    EXPECT_FALSE(opening.begins);
    EXPECT_TRUE(opening.checksClaims);
    EXPECT_FALSE(state.openingDue());
    EXPECT_FALSE(state.takeOpening().checksClaims);
}

TEST(ExchangeStateTest, ASnapshotReadsAndWritesNothing)
{
    ExchangeState state;
    state.beginSnapshot();
    EXPECT_FALSE(state.writing());
    // Unlike a write whose opening is still due, a snapshot rules out renewing the connection as
    // soon as it begins.
    EXPECT_FALSE(state.mayRenew());
    EXPECT_EQ(state.end(), Phase::Snapshot);
    EXPECT_TRUE(state.outside());
}

// A batch of five statements (say the last statements, a flush request, COMMIT at 3 and the
// wait for the disk at 4).
TEST(BatchReachTest, EachStatementOfABatchThatCameBackShortIsKnownOrNot)
{
    // One batch: `handed` statements were sent, the first `answered` of them succeeded, then
    // `stop` or `lost` cut it short. `expected` covers all five, including those never handed
    // over.
    struct Case {
        const char* name;
        std::size_t handed;
        std::size_t answered;
        enum { None, Refused, Ended } stop;
        bool lost;
        Reach expected[5];
    };
    // A refusal or an ended session settles everything after it as not run, while a bare loss
    // leaves every handed but unanswered statement unknown. With 5 handed and 1 answered, a
    // refusal gives Refused at 1 and NotRun from 2 to 4; a loss gives Unknown from 1 to 4. With
    // only 2 handed, a loss leaves 0 and 1 unknown, but 2 to 4 surely did not run.
    const Case cases[] = {
        {"all answered", 5, 5, Case::None, false, {Reach::Ran, Reach::Ran, Reach::Ran, Reach::Ran, Reach::Ran}},
        {"the second refused", 5, 1, Case::Refused, false, {Reach::Ran, Reach::Refused, Reach::NotRun, Reach::NotRun, Reach::NotRun}},
        {"refused, then lost", 5, 1, Case::Refused, true, {Reach::Ran, Reach::Refused, Reach::NotRun, Reach::NotRun, Reach::NotRun}},
        {"the session ended on the second", 5, 1, Case::Ended, true, {Reach::Ran, Reach::Unknown, Reach::NotRun, Reach::NotRun, Reach::NotRun}},
        {"the session ended on COMMIT", 5, 3, Case::Ended, true, {Reach::Ran, Reach::Ran, Reach::Ran, Reach::Unknown, Reach::NotRun}},
        {"lost after the first answer", 5, 1, Case::None, true, {Reach::Ran, Reach::Unknown, Reach::Unknown, Reach::Unknown, Reach::Unknown}},
        {"lost after COMMIT's answer", 5, 4, Case::None, true, {Reach::Ran, Reach::Ran, Reach::Ran, Reach::Ran, Reach::Unknown}},
        {"lost while handing over the third", 2, 0, Case::None, true, {Reach::Unknown, Reach::Unknown, Reach::NotRun, Reach::NotRun, Reach::NotRun}},
        {"nothing handed over", 0, 0, Case::None, true, {Reach::NotRun, Reach::NotRun, Reach::NotRun, Reach::NotRun, Reach::NotRun}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchReach reach;
        reach.handedOver(c.handed);
        for (std::size_t i = 0; i < c.answered; ++i)
            reach.answered();
        if (c.stop == Case::Refused)
            reach.refused();
        if (c.stop == Case::Ended)
            reach.ended();
        // Reported last, after any refusal or end, and it must not blur what those settled:
        // "refused, then lost" expects the same as "the second refused".
        if (c.lost)
            reach.lost();
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(reach.of(i), c.expected[i]) << "statement " << i;
    }
}

} // namespace
