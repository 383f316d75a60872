// Opening a list whose column widths were never kept records the grid's own widths as its
// presets. Where the answer to that write is lost (the server stops once it has committed it, and
// is back a few seconds later), the list opens without a word: the presets are in once, and the
// next opening finds them.
#include "common/Session.h"
#include "common/listwindow/GridWidths.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/HeldCommits.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/OwnServer.h"

#include <memory>

namespace {

const QString kKey = QStringLiteral("frmMainBillResult1");

class GridWidthsFaultTest : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("widths"));
        LoggedInFixture::SetUp();
        Session s = session();
        s.connection.filePath = server->set();
        publishSession(s);
        own = db::Connection::open(server->set());
        ASSERT_TRUE(own);
        grid.setColumnCount(3);
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidthTwips(c, 1000 + c * 100);
    }

    void TearDown() override
    {
        db::SharedConnections::closeAll();
        LoggedInFixture::TearDown();
    }

    QList<int> presets()
    {
        QList<int> widths;
        for (const QVariantList& row : own->query(QStringLiteral("SELECT fwidth FROM t_GS_tableInfo WHERE ftablename = ? "
                                                                 "AND ftype = 0 ORDER BY fsequence"),
                                                  {kKey})
                                           .rows())
            widths << row.value(0).toInt();
        return widths;
    }

    std::unique_ptr<testing_support::OwnServer> server;
    db::ConnectionPtr own;
    ui::FlexGrid grid;
};

TEST_F(GridWidthsFaultTest, PresetsWhoseAnswerIsLostAreKeptOnceWithoutAWord)
{
    bool found = true;
    {
        testing_support::HeldCommits held(*server, QStringLiteral("widths"));
        EXPECT_EQ(held.loseAnswerOf([&] { found = gridwidths::getWidth(kKey, grid, 0); }, 3000), "");
    }
    EXPECT_FALSE(found);
    EXPECT_EQ(prompts.messages(), QStringList());
    EXPECT_EQ(presets(), (QList<int>{1000, 1100, 1200}));

    // The next opening applies them to a grid the operator had widened meanwhile.
    grid.setColumnWidthTwips(1, 3000);
    EXPECT_TRUE(gridwidths::getWidth(kKey, grid, 0));
    EXPECT_EQ(grid.columnWidthTwips(1), 1100);
    EXPECT_EQ(presets(), (QList<int>{1000, 1100, 1200}));
}

} // namespace
