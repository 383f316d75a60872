// A bill layout saved on a server: only the owner of the set's database saves one, and while
// the owner's save waits for a clerk's report, the other clerks' saves are not held behind it.
#include "platform/db/DbError.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/SetClerks.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

class LayoutSaveOnServerTest : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "the owner and the clerks are the server's roles";
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
    }

    // A layout with one more column, which the save adds to the bills' lines table.
    DesignerLayout withNewColumn()
    {
        DesignerLayout layout = load();
        layout.addColumn(QStringLiteral("A"), 1000).caption = QStringLiteral("重量");
        return layout;
    }

    bool columnAdded() { return db().columnExists(QStringLiteral("icstockbillentry"), QStringLiteral("fEntrySelfBA10")); }

    std::unique_ptr<testing_support::SetClerks> clerks;
};

TEST_F(LayoutSaveOnServerTest, AClerksSaveOfALayoutNamesTheOwnerAndChangesNothing)
{
    DesignerLayout layout = load();
    ASSERT_GE(layout.columns.size(), 2);
    std::swap(layout.columns[0], layout.columns[1]);   // 当前列后移
    const QStringList before = everythingASaveTouches();
    const db::ConnectionPtr asClerk = db::Connection::open(clerks->set());
    ASSERT_TRUE(asClerk);
    try {
        saveDesignerLayout(*asClerk, {1, QStringLiteral("A"), &layout});
        ADD_FAILURE() << "a clerk saved a layout";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("“保存单据格式”会改变账套的结构，只有账套数据库的所有者“%1”可以进行；"
                                                          "现在连接服务器的数据库用户是“%2”。")
                                               .arg(testing_support::ownerRole(), clerks->name())))
            << e.message().toStdString();
    }
    EXPECT_EQ(everythingASaveTouches(), before);
}

// Three computers: a clerk's report reads the bills for four seconds; the owner saves a layout
// meanwhile, whose new column waits for the report; another clerk saves all along.
TEST_F(LayoutSaveOnServerTest, TheOwnersLayoutSaveWaitingForAReportHoldsNoClerksSaveForMoreThanASecond)
{
    // The clerk's saves stand in as rows of a table of their own, which the clerks may write.
    db().executeScript(QStringLiteral("CREATE TABLE probe (who INTEGER); GRANT INSERT ON probe TO %1")
                           .arg(db::Connection::quoteName(clerks->name())));
    const QString set = clerks->set();
    testing_support::OtherProgram report([set](const testing_support::OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        c->beginSnapshot();
        c->query(QStringLiteral("SELECT count(*) FROM icstockbillentry"));
        say("reading");
        QThread::msleep(4000);
        c->rollback();
        say("done");
    });
    ASSERT_EQ(report.next(), QByteArray("reading"));
    testing_support::OtherProgram saver([set](const testing_support::OtherProgram::Say& say) {
        const db::ConnectionPtr c = db::Connection::open(set);
        say("in");
        qint64 longest = 0;
        int saves = 0;
        QElapsedTimer all;
        all.start();
        while (all.elapsed() < 6000) {
            QElapsedTimer one;
            one.start();
            try {
                db::Transaction tx(*c);
                c->execute(QStringLiteral("INSERT INTO probe (who) VALUES (2)"));
                tx.commit();
                ++saves;
            } catch (const db::DbError& e) {
                say(e.message().toUtf8().replace('\n', ' '));
            }
            longest = std::max(longest, one.elapsed());
            QThread::msleep(20);
        }
        say("longest " + QByteArray::number(longest) + " saves " + QByteArray::number(saves));
    });
    ASSERT_EQ(saver.next(), QByteArray("in"));

    QElapsedTimer took;
    took.start();
    save(withNewColumn());
    EXPECT_GT(took.elapsed(), 3000) << "the report did not hold the layout's save";
    EXPECT_TRUE(columnAdded());
    QList<QByteArray> said;
    for (QByteArray line = saver.next(); !line.isEmpty() && said.size() < 100; line = saver.next()) {
        said << line;
        if (line.startsWith("longest "))
            break;
    }
    ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
    const QList<QByteArray> figures = said.first().split(' ');
    ASSERT_EQ(figures.size(), 4) << said.first().toStdString();
    EXPECT_LT(figures.at(1).toInt(), 1500) << said.first().toStdString();
    EXPECT_GT(figures.at(3).toInt(), 20) << said.first().toStdString();
}

} // namespace
