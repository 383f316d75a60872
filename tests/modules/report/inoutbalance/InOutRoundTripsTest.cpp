// 收发存汇总表 of a server set read across a link, counted on the wire: the goods' categories and
// the month's figures come in one answer each, without a cursor, so the report shows as quickly
// across town as in the next room, with the figures it shows on a file.
#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/report/ReportModule.h"
#include "modules/report/clsReport.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/modules/report/inoutbalance/InOutFixture.h"
#include "tests/support/RelayedClerk.h"

#include <memory>
#include <thread>

namespace {

class InOutRoundTripsTest : public reporttest::InOutFixture {
protected:
    void SetUp() override
    {
        InOutFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "counts the exchanges with a server";
        handWorkedBook();
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        Session s = session();
        s.connection.filePath = clerk->set();
        publishSession(s);
        reportModule().refresh();
        // The session's connection is open by the time a report is asked for, as after a log-in.
        mdlMain::DbScope opened;
        ASSERT_TRUE(opened);
        opened->scalar(QStringLiteral("SELECT 1"));
    }

    void TearDown() override
    {
        clerk.reset();
        InOutFixture::TearDown();
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
};

// Opened as on every day but a set's first, with the widths the operator left on it.
TEST_F(InOutRoundTripsTest, AMonthsSummaryShowsInAtMostThreeExchanges)
{
    constexpr int Shown = 2, Twips = 2400;
    db().execute(QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) VALUES (?, ?, ?, 1)"),
                 {ItemInOutDateResult().widthKey(), Twips, Shown});
    prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [](QDialog& d) {
        auto& find = static_cast<ItemInOutDateFind&>(d);
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
        find.cmdXPOK_Click();
        return d.result();
    });
    clsReport reports;
    const long before = clerk->relay().roundTrips();
    reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode));
    // The background's own connection opening, the categories with the widths, the month's figures.
    EXPECT_LE(clerk->relay().roundTrips() - before, 3);

    auto* w = openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult"));
    ASSERT_NE(w, nullptr);
    // The same figures as on a file (InOutWindowsTest), category subtotals and 合计 included.
    ASSERT_EQ(w->vsf1->rowCount(), 2 + 5);
    EXPECT_EQ(rowText(*w->vsf1, 3), QStringLiteral("3|A01|物料A01|M|个|22|10.909090909|240|6|11.333333333|68||||28|11|308|5|50"));
    EXPECT_EQ(w->vsf1->text(6, inoutsummary::Name), QStringLiteral("合计"));
    EXPECT_NEAR(w->vsf1->columnWidthTwips(Shown), Twips, 15) << "to a pixel";
    w->close();
}

// The lists a clerk's typing looked up kept a connection apart: the report's first run reads on
// it and opens none of its own.
TEST_F(InOutRoundTripsTest, AReportsFirstRunOpensNoConnectionWhereOneIsKeptApart)
{
    db::SharedConnections::closeAll();
    std::thread([set = clerk->set()] {
        const db::ConnectionPtr lists = db::SharedConnections::borrowApart(set);
        ASSERT_TRUE(lists);
        lists->scalar(QStringLiteral("SELECT 1"));
    }).join();
    mdlMain::DbScope opened;
    opened->scalar(QStringLiteral("SELECT 1"));
    prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [](QDialog& d) {
        auto& find = static_cast<ItemInOutDateFind&>(d);
        find.DTPicker1->setIsoText(QStringLiteral("2026-02-01"));
        find.DTPicker2->setIsoText(QStringLiteral("2026-02-28"));
        find.cmdXPOK_Click();
        return d.result();
    });
    const long connections = clerk->relay().connections();
    clsReport reports;
    reports.inOutSumDate(QStringLiteral("/x/book.avi"), QString::fromLatin1(IclsReport::InOutSumDateCode));
    EXPECT_EQ(clerk->relay().connections(), connections);
    auto* w = openWindow<ItemInOutDateResult>(QStringLiteral("ItemInOutDateResult"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->vsf1->rowCount(), 2 + 5);
    w->close();
}

} // namespace
