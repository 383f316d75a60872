// 先进先出法计算出库成本 on a server whose lines outgrow its shared buffers, where the run works
// every item out and then writes the lines in their order, a step at a time: what the window
// tells when a line is refused at the write, and when the connection is lost between two steps.
#include "app/stockbooks/frmFIFO.h"
#include "common/Session.h"
#include "common/stockbooks/FifoRestart.h"
#include "common/stockbooks/LastCostDate.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/OwnServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr qint64 A = 24;
constexpr qint64 B = 25;
constexpr int kIssues = 25000;   // more than one statement of a step writes
const QDate kFrom(2024, 1, 1);
const QDate kTo(2024, 1, 31);

class FifoStepsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!testing_support::OwnServer::serverPass())
            GTEST_SKIP() << "runs in the server pass";
        server = std::make_unique<testing_support::OwnServer>(QStringLiteral("books"));
        // Shared buffers the set's lines outgrow.
        server->administer(QStringLiteral("ALTER SYSTEM SET shared_buffers = '256kB'"));
        server->halt();
        server->resume();
        MainWindowFixture::SetUp();
        Session s = session();
        s.connection.filePath = server->set();
        publishSession(s);
        own = db::Connection::open(server->set());
        ASSERT_TRUE(own);
        books();
    }

    // A receipt of each item, then an issue of one unit of A on each of kIssues bills and one of
    // B on the last: A's units cost 2, B's 3.
    void books()
    {
        own->executeScript(QStringLiteral(
            "DELETE FROM icstockbillentry; DELETE FROM icstockbill; DELETE FROM tblStockBal; DELETE FROM tblTimeStock; "
            "DELETE FROM tblFifoRestart; "
            "INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, fcancellation, frob, fOperator) "
            "VALUES (1, 'R1', '2024-01-02', 2024, 1, 1, 1, 0, 0, 1); "
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
            "VALUES (1, 1, 1, %1, %3, 2, %3 * 2, 3), (1, 2, 2, %2, 1, 3, 3, 3); "
            "INSERT INTO icstockbill (finterid, fbillno, fdate, fyear, fperiod, ftrantype, fstatus, fcancellation, frob, fOperator) "
            "SELECT n, 'C' || n, '2024-01-10', 2024, 1, 3, 1, 0, 0, 1 FROM generate_series(2, %3 + 1) AS n; "
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
            "SELECT n, 1, 1, %1, 1, 0, 0, 3 FROM generate_series(2, %3 + 1) AS n; "
            "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fPrice, famount, funitid) "
            "VALUES (%3 + 1, 2, 2, %2, 1, 0, 0, 3); "
            "INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (%1, 0, %3 * 2), (%2, 0, 3); "
            "ANALYZE icstockbillentry")
                               .arg(A)
                               .arg(B)
                               .arg(kIssues));
    }
    qint64 count(const QString& sql) { return own->scalar(sql).toLongLong(); }
    // A row of the window by its item.
    int rowOf(const frmFIFO& window, const QString& number)
    {
        for (int row = 1; row < window.fps1->rowCount(); ++row)
            if (window.fps1->text(row, 3) == number)
                return row;
        return -1;
    }
    QString numberOf(qint64 item)
    {
        return own->scalar(QStringLiteral("SELECT fnumber FROM icitem WHERE fitemid = ?"), {item}).toString();
    }

    std::unique_ptr<testing_support::OwnServer> server;
    db::ConnectionPtr own;
};

// The server refuses B's line: B alone fails, with what to do and the server's words, and A is
// priced whole.
TEST_F(FifoStepsWindowTest, ALineRefusedAtTheWriteFailsItsItemAloneAndSaysWhereToCostFrom)
{
    own->executeScript(QStringLiteral(
        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RAISE EXCEPTION ''refused''; END'; "
        "CREATE TRIGGER refuse BEFORE UPDATE ON icstockbillentry FOR EACH ROW WHEN (OLD.fitemid = %1) EXECUTE FUNCTION refuse()")
                           .arg(B));
    frmFIFO window(kFrom, kTo);
    window.Command2->click();
    window.cmdHS_Click();
    const int rowA = rowOf(window, numberOf(A));
    const int rowB = rowOf(window, numberOf(B));
    ASSERT_GT(rowA, 0);
    ASSERT_GT(rowB, 0);
    EXPECT_EQ(window.fps1->text(rowA, 2), QStringLiteral("完成"));
    EXPECT_EQ(window.fps1->text(rowB, 2), QStringLiteral("失败"));
    EXPECT_TRUE(window.fps1->text(rowB, 6).startsWith(QStringLiteral("保存时出错，请从2024-01-01起重新核算：")))
        << window.fps1->text(rowB, 6).toStdString();
    EXPECT_TRUE(window.fps1->text(rowB, 6).contains(QStringLiteral("refused")));
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("共2个物料，1个物料核算失败"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(window.pb->value(), window.pb->maximum());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid = %1 AND famount = 2").arg(A)), kIssues);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid = %1 AND famount = 0").arg(B)), 1);
    EXPECT_EQ(LastCostDate::read(*own), kTo);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFifoRestart")), 0) << "none of B's lines was written";
}

// A save waits for the writers' turn during the first step, which ends for it; the connection is
// lost in the second. The window says the bills were partly rewritten and where to cost from,
// marks both items so, and a later run from a later day refuses them.
TEST_F(FifoStepsWindowTest, AConnectionLostBetweenTwoStepsLeavesItsItemsToBeCostedAgainAndSaysSo)
{
    own->executeScript(QStringLiteral(
        "CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
        "PERFORM pg_sleep(10); RETURN NEW; END'; "
        "CREATE TRIGGER cut BEFORE UPDATE ON icstockbillentry FOR EACH ROW WHEN (OLD.finterid = %1 AND OLD.fentryid = 2) "
        "EXECUTE FUNCTION cut()")
                           .arg(kIssues + 1));
    const db::ConnectionPtr clerk = db::Connection::open(server->set());
    ASSERT_TRUE(clerk);
    std::atomic<bool> stop = false;
    // Once the run holds the writers' turn, a save asks for it.
    std::thread saving([&] {
        const db::ConnectionPtr watch = db::Connection::open(server->set());
        while (!stop && watch->scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                                     "AND objsubid = 1 AND (classid::bigint << 32 | objid::bigint) = 88396541616494"))
                                .toLongLong()
                            == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop)
            return;
        db::Transaction save(*clerk);
        clerk->execute(QStringLiteral("DELETE FROM tblFifoRestart WHERE fitemid = 0"));
        save.commit();
    });
    frmFIFO window(kFrom, kTo);
    window.Command2->click();
    window.cmdHS_Click();
    stop = true;
    saving.join();
    EXPECT_TRUE(prompts.messages().join(QLatin1Char('\n')).contains(
        QStringLiteral("核算未能完成：本次核算的单据只改写了一部分，最后一次核算日期未变。这些物料已记为须从2024-01-01起重新核算")))
        << prompts.messages().join(QLatin1Char('\n')).toStdString();
    for (qint64 item : {A, B}) {
        const int row = rowOf(window, numberOf(item));
        ASSERT_GT(row, 0);
        EXPECT_EQ(window.fps1->text(row, 2), QStringLiteral("失败"));
        EXPECT_EQ(window.fps1->text(row, 6), QStringLiteral("单据只改写了一部分，请从2024-01-01起重新核算。"));
    }
    const qint64 written = count(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid = %1 AND famount = 2").arg(A));
    EXPECT_GT(written, 0) << "the first step is in";
    EXPECT_LT(written, kIssues) << "the second is not";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFifoRestart WHERE fbegindate = '2024-01-01'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblTimeStock WHERE fitemid = %1 AND abs(famount - %2) < 1e-6")
                        .arg(A)
                        .arg(2.0 * kIssues - 2.0 * double(written))),
              1)
        << "the stock in step with the lines written";
    EXPECT_FALSE(LastCostDate::read(*own).isValid());
}

} // namespace
