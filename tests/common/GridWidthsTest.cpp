// A list window's column widths are the operator's own: closing a window whose widths were not
// changed writes nothing, and writing them holds up no other program's work on a server.
#include "common/Session.h"
#include "common/listwindow/GridWidths.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/grid/FlexGrid.h"
#include "tests/support/LoggedInFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ServerRole.h"

#include <memory>
#include <unistd.h>

namespace {

const QString kKey = QStringLiteral("frmMainBillResult1");

class GridWidthsTest : public testing_support::LoggedInFixture {
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        grid.setColumnCount(3);
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidthTwips(c, 1000 + c * 100);
    }

    void TearDown() override
    {
        db::SharedConnections::closeAll();
        clerk.reset();
        LoggedInFixture::TearDown();
    }

    // The session works in the set as its clerks' role.
    void workAsClerk()
    {
        clerk = std::make_unique<testing_support::ServerRole>();
        clerk->letInto(setPath());
        Session s = session();
        s.connection.filePath = clerk->uriFor(setPath());
        publishSession(s);
    }

    QList<int> stored()
    {
        QList<int> widths;
        for (const QVariantList& row : db().query(QStringLiteral("SELECT fwidth FROM t_GS_tableInfo WHERE ftablename = ? "
                                                                 "AND ftype = 1 ORDER BY fsequence"),
                                                  {kKey})
                                           .rows())
            widths << row.value(0).toInt();
        return widths;
    }

    ui::FlexGrid grid;
    std::unique_ptr<testing_support::ServerRole> clerk;
};

TEST_F(GridWidthsTest, AWindowClosedAsShownWritesNothing)
{
    for (int c = 0; c < 3; ++c)
        db().execute(QStringLiteral("INSERT INTO t_GS_tableInfo (ftablename, fwidth, fsequence, ftype) VALUES (?, ?, ?, 1)"),
                     {kKey, 1500 + c * 100, c});
    ASSERT_TRUE(gridwidths::getWidth(kKey, grid, 1));
    EXPECT_EQ(grid.columnWidthTwips(2), 1700);
    // What is stored changes behind the window; closed with the widths it showed, it keeps out.
    db().execute(QStringLiteral("UPDATE t_GS_tableInfo SET fwidth = 9 WHERE ftablename = ?"), {kKey});
    EXPECT_TRUE(gridwidths::saveWidth(kKey, grid, 1));
    EXPECT_EQ(stored(), (QList<int>{9, 9, 9}));

    grid.setColumnWidthTwips(2, 2000);
    EXPECT_TRUE(gridwidths::saveWidth(kKey, grid, 1));
    EXPECT_EQ(stored(), (QList<int>{1500, 1600, 2000}));
    // Written once, they are what the window holds.
    db().execute(QStringLiteral("UPDATE t_GS_tableInfo SET fwidth = 9 WHERE ftablename = ?"), {kKey});
    EXPECT_TRUE(gridwidths::saveWidth(kKey, grid, 1));
    EXPECT_EQ(stored(), (QList<int>{9, 9, 9}));
}

// Another program holds the set's writer turn (a long costing, say) while a clerk closes a list
// window whose widths were changed: the widths go in at once.
TEST_F(GridWidthsTest, ChangedWidthsAreWrittenWhileAnotherProgramHoldsTheWritersTurn)
{
    if (!onServer())
        GTEST_SKIP() << "a server's writer turn";
    workAsClerk();
    const QString set = setPath();
    testing_support::OtherProgram writer([set](const testing_support::OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        db::Transaction alone(*c);
        c->execute(QStringLiteral("UPDATE tblItem SET fname = fname WHERE 1 = 0"));
        say("holding");
        for (;;)
            ::pause();
    });
    ASSERT_EQ(writer.next(), QByteArray("holding"));
    grid.setColumnWidthTwips(1, 2500);
    EXPECT_TRUE(gridwidths::saveWidth(kKey, grid, 1));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(stored(), (QList<int>{1000, 2500, 1200}));
}

} // namespace
