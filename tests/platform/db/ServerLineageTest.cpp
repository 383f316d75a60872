// Where a server stands in a set's history, judged against what this computer has seen, and
// what the computer remembers of the set: a server is behind only by its timeline, or by its
// position on the same timeline; the saves remembered are bounded, and taken out for a look-up
// once per newer timeline.
#include "platform/db/server/ServerHistory.h"
#include "platform/db/server/ServerLineage.h"
#include "tests/support/OtherProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using db::ServerHistory;
using Judgement = db::ServerLineage::Judgement;

TEST(ServerLineageTest, AServerIsBehindByItsTimelineFirstAndOnlyThenByItsPosition)
{
    // Positions written down at 1000 ms; the question asked at 2000 ms, or at 500 ms, before
    // another connection of this computer wrote down a commit the server made after answering.
    struct Case {
        const char* name;
        ServerHistory::Seen seen;
        ServerHistory::Seen now;
        qint64 askedAt;
        Judgement judged;
    };
    const Case cases[] = {
        {"nothing seen yet", {0, 0, 0}, {1, 5000}, 2000, Judgement::Same},
        {"further on the timeline seen", {1, 5000, 1000}, {1, 9000}, 2000, Judgement::Same},
        {"where it was seen", {1, 5000, 1000}, {1, 5000}, 2000, Judgement::Same},
        // A standby promoted short of the old primary's last commits.
        {"a promoted standby, at a smaller position", {1, 9000, 1000}, {2, 4000}, 2000, Judgement::Newer},
        // The old primary started again: further on, but on the timeline left behind.
        {"the old primary, at a greater position", {2, 4000, 1000}, {1, 9000}, 2000, Judgement::Behind},
        {"the old primary, asked before the new one was seen", {2, 4000, 1000}, {1, 9000}, 500, Judgement::Behind},
        {"a copy restored on the same timeline", {2, 9000, 1000}, {2, 4000}, 2000, Judgement::Behind},
        {"another connection's later commit on the same timeline", {2, 9000, 1000}, {2, 4000}, 500, Judgement::Same},
        {"another connection's commit written down as the question went", {2, 9000, 1000}, {2, 4000}, 1000, Judgement::Same},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::ServerLineage::judge(c.seen, c.now, c.askedAt), c.judged) << c.name;
}

db::SavedBill save(int number, int timeline)
{
    return {QStringLiteral("t-%1").arg(number), QStringLiteral("外购入库单"), QStringLiteral("RK%1").arg(number),
            QDate(2024, 5, 14), number, timeline, qint64(number) * 100};
}

QStringList keysOf(const QList<db::SavedBill>& saves)
{
    QStringList keys;
    for (const db::SavedBill& bill : saves)
        keys << bill.key;
    return keys;
}

TEST(ServerLineageTest, AComputerRemembersTheLastSavesAndTakesThemOutOncePerNewerTimeline)
{
    ServerHistory history(QStringLiteral("7719887016814276561-remembered"));
    for (int number = 1; number <= ServerHistory::kMaxSaves + 2; ++number)
        history.remember(save(number, number <= 10 ? 1 : 2));
    // The newest seen rises with the saves, and never falls.
    EXPECT_EQ(history.seen().timeline, 2);
    EXPECT_EQ(history.seen().position, qint64(ServerHistory::kMaxSaves + 2) * 100);
    history.see({1, 999999});
    EXPECT_EQ(history.seen().timeline, 2);

    // The two oldest are forgotten; those of timeline 1 are taken out once.
    const QStringList first = keysOf(history.takeBefore(2));
    EXPECT_EQ(first, (QStringList{QStringLiteral("t-3"), QStringLiteral("t-4"), QStringLiteral("t-5"), QStringLiteral("t-6"),
                                  QStringLiteral("t-7"), QStringLiteral("t-8"), QStringLiteral("t-9"), QStringLiteral("t-10")}));
    EXPECT_TRUE(history.takeBefore(2).isEmpty());
    // Put back when they could not be looked up, they are there for the next look-up.
    history.putBack({save(4, 1)});
    EXPECT_EQ(keysOf(history.takeBefore(2)), QStringList{QStringLiteral("t-4")});
    EXPECT_EQ(history.takeBefore(3).size(), ServerHistory::kMaxSaves - 8);

    // Another set's history is its own.
    EXPECT_EQ(ServerHistory(QStringLiteral("7719887016814276561-other")).seen().timeline, 0);
}

// Two programs on one computer saved before the set's standby took over: each takes out its own
// saves, which its editors may still hold; those of a program that has ended go to whichever
// program comes next.
TEST(ServerLineageTest, EachProgramOfAComputerTakesOutItsOwnSavesAndThoseOfProgramsThatEnded)
{
    const QString identity = QStringLiteral("7719887016814276561-two-programs");
    const QTemporaryDir signals;
    const QString reached = signals.filePath(QStringLiteral("reached"));
    // Another program saves bill `number`; once the new server is reached, it takes out its own.
    const auto otherSaving = [&](int number) {
        return std::make_unique<testing_support::OtherProgram>([&, number](const testing_support::OtherProgram::Say& say) {
            ServerHistory(identity).remember(save(number, 1));
            say("saved");
            while (!QFile::exists(reached))
                QThread::msleep(20);
            say("took " + keysOf(ServerHistory(identity).takeBefore(2)).join(QLatin1Char(',')).toUtf8());
        });
    };
    ServerHistory history(identity);
    history.remember(save(1, 1));
    const std::unique_ptr<testing_support::OtherProgram> running = otherSaving(2);
    ASSERT_EQ(running->next(), "saved");
    const std::unique_ptr<testing_support::OtherProgram> ended = otherSaving(3);
    ASSERT_EQ(ended->next(), "saved");
    ended->kill();
    history.remember(save(4, 2));

    EXPECT_EQ(keysOf(history.takeBefore(2)), (QStringList{QStringLiteral("t-1"), QStringLiteral("t-3")}));
    QFile(reached).open(QIODevice::WriteOnly);
    EXPECT_EQ(running->next(), "took t-2");
    EXPECT_TRUE(history.takeBefore(2).isEmpty());
}

} // namespace
