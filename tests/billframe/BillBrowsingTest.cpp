/*
 * Checks the index arithmetic behind moving through a list of bill ids, using plain values without
 * a window or a database. One test looks up the position of a bill; the other takes steps from a
 * position and asks which buttons still lead somewhere.
 */
#include "billframe/editor/BillBrowsing.h"

#include <gtest/gtest.h>

namespace {

using billbrowsing::Step;

TEST(BillBrowsingTest, PositionOfABillKeepsTheOldOneWhenItIsNotListed)
{
    const QStringList ids{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("7")};
    EXPECT_EQ(billbrowsing::indexOf(ids, 7, 0), 2);
    // Bill 6 is not in the list, so the position passed in, 1, comes back.
    EXPECT_EQ(billbrowsing::indexOf(ids, 6, 1), 1);
    EXPECT_EQ(billbrowsing::indexOf({}, 6, 0), 0);
}

TEST(BillBrowsingTest, StepsAndTheButtonsThatStayInsideTheList)
{
    struct Case { Step step; int index; int count; int to; };
    for (const Case& c : {Case{Step::First, 2, 3, 0}, Case{Step::Previous, 2, 3, 1}, Case{Step::Next, 0, 3, 1},
                          Case{Step::Last, 0, 3, 2}})
        EXPECT_EQ(billbrowsing::stepTo(c.step, c.index, c.count), c.to);

    struct Ends { int index; int count; bool back; bool forward; };
    // Of three bills, position 0 goes only forward, 1 both ways and 2 only back.
    for (const Ends& e : {Ends{0, 1, false, false}, Ends{0, 3, false, true}, Ends{1, 3, true, true}, Ends{2, 3, true, false}}) {
        const billbrowsing::Buttons b = billbrowsing::enabledAt(e.index, e.count);
        EXPECT_EQ(b.first, e.back) << e.index << "/" << e.count;
        EXPECT_EQ(b.previous, e.back);
        EXPECT_EQ(b.next, e.forward);
        EXPECT_EQ(b.last, e.forward);
    }
}

} // namespace
