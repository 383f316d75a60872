// A clerk's day on a server set, as the set's clerks' role: neither the owner of the set's
// database nor a superuser, with only the rights the owner's log-in gave it, and an operator
// logged in who holds the rights of the day's work. The costing is the owner's work on a server.
#include "app/login/LoginCheck.h"
#include "bench/gen/AccountSetGenerator.h"
#include "billframe/journal/BillJournal.h"
#include "billframe/store/BillActions.h"
#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/BillKinds.h"
#include "common/stockbooks/PeriodClose.h"
#include "platform/db/Connection.h"
#include "platform/db/server/ServerRoles.h"
#include "tests/figures/BooksFigures.h"
#include "tests/figures/CostingRun.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"

namespace {

using testing_support::ClerkOperator;

constexpr int kInbound = 1, kOutbound = 3, kCount = 5;
// Writing and checking receipts, issues and counts (A01 A02 B01 B02 C01 C02), closing a period (W04).
const QList<int> kClerksRights = {11, 12, 21, 22, 31, 32, 54};

class ClerkDayTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "roles are the server's";
        GenerateOptions options;
        options.goods = 12;
        options.bills = 80;
        options.lines = 3;
        options.seed = 3;
        QString error;
        ASSERT_TRUE(AccountSetGenerator::generate(setPath(), options, &error)) << error.toStdString();
        clerks = std::make_unique<ClerkOperator>(db(), setPath());
        clerks->logInWith(kClerksRights);
        clerk = clerks->connection();
    }

    void TearDown() override
    {
        clerk.reset();
        clerks.reset();
        AccountSetFixture::TearDown();
    }

    static BillData bill(QDate date, qint64 item, double qty, double price)
    {
        BillData b;
        b.lookupTexts = {QStringLiteral("x"), QString(), QString()};
        b.lookupIds = {QStringLiteral("0"), QString(), QString()};
        b.fieldTexts = {QString()};
        b.date = date;
        BillLine line;
        line.gridRow = 1;
        line.cells.insert(1, LineCell{QStringLiteral("c"), QString::number(item), 0});
        line.cells.insert(6, LineCell{QString::number(qty), QString(), qty});
        line.cells.insert(7, LineCell{QString::number(price, 'f', 2), QString(), price});
        line.cells.insert(8, LineCell{QString::number(qty * price, 'f', 2), QString(), qty * price});
        b.lines << line;
        return b;
    }

    // Saves a bill of `kind` as the clerk; its id.
    qint64 save(int kind, QDate date, qint64 item, double qty, double price)
    {
        SaveContext context;
        context.kind = kind;
        context.userId = ClerkOperator::kId;
        context.year = date.year();
        context.period = date.month();
        context.stockSign = kind == kOutbound ? -1 : 1;
        const SaveResult r = BillSaver(*clerk, BillLayout::read(*clerk, kind)).insertBill(bill(date, item, qty, price), context);
        EXPECT_TRUE(r.saved()) << (r.refusal ? r.refusal->text.toStdString() : std::string());
        return r.billId;
    }

    int systemValue(int row) { return clerk->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {row}).toInt(); }

    std::unique_ptr<ClerkOperator> clerks;
    db::ConnectionPtr clerk;
};

TEST_F(ClerkDayTest, TheClerksRoleLogsInSavesChecksDeletesListsReportsCostsAndClosesAPeriod)
{
    EXPECT_EQ(clerk->scalar(QStringLiteral("SELECT CASE WHEN rolsuper OR rolcreatedb THEN 1 ELSE 0 END FROM pg_roles "
                                           "WHERE rolname = current_user")).toInt(), 0);
    const LoginCheck::Outcome login =
        LoginCheck::run(clerks->set(), ClerkOperator::name(), ClerkOperator::password(), Session(), QDate(2024, 6, 30));
    ASSERT_TRUE(login.ok) << login.message.toStdString();

    const qint64 item = clerk->scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong();
    const PeriodClose::Period period{login.session.gCurrentYear, login.session.gCurrentPeriod};
    ASSERT_GT(period.year, 0);
    const QDate day(period.year, period.month, 10);
    const qint64 inbound = save(kInbound, day, item, 10, 4);
    const qint64 outbound = save(kOutbound, day, item, 3, 9);
    const qint64 counted = save(kCount, day, item, -1, 4);
    const qint64 deleted = save(kInbound, day, item, 2, 4);
    ASSERT_GT(inbound * outbound * counted * deleted, 0);

    const ActionResult removed = BillActions(*clerk, billkinds::of(kInbound), ClerkOperator::kId).run(BillAction::Delete, {deleted});
    EXPECT_TRUE(removed.done) << removed.message.toStdString();
    const JournalData listed = BillJournal(*clerk, kInbound, QStringLiteral("vGIn")).load(SqlWhere{QStringLiteral(" AND finterid IN (?, ?)"), {inbound, deleted}});
    EXPECT_EQ(listed.rowCount(), 1);
    EXPECT_EQ(StockPosting::current(*clerk), StockPosting::rebuild(*clerk));

    // The clerk is told the costing is the owner's, who costs; the clerk reads the figures.
    const QString costing = QStringLiteral("加权平均法计算出库成本");
    EXPECT_NE(db::ServerRoles::ownersWorkRefusal(*clerk, costing), QString());
    ASSERT_EQ(db::ServerRoles::ownersWorkRefusal(db(), costing), QString());
    // Every bill of the period checked and the period costed by the average, it closes; the
    // months after it are costed first in first out from the close.
    for (const PeriodClose::OpenBill& open : PeriodClose::openBills(*clerk, period)) {
        const ActionResult checked = BillActions(*clerk, billkinds::of(open.kind), ClerkOperator::kId).run(BillAction::Check, {open.id});
        ASSERT_TRUE(checked.done) << checked.message.toStdString();
    }
    const QDate from(2023, 1, 1), to = day.addMonths(1);
    EXPECT_FALSE(CostingRun::run(db(), CostingRun::Method::WeightedAverage, from, to).isEmpty());
    EXPECT_EQ(PeriodClose::close(*clerk, period), QString());
    EXPECT_FALSE(CostingRun::run(db(), CostingRun::Method::Fifo, QDate(period.next().year, period.next().month, 1), to).isEmpty());
    const BooksFigures figures = BooksFigures::read(*clerk, from, to);
    EXPECT_GT(figures.outboundLines(), 0);
    EXPECT_FALSE(figures.totals.isEmpty());
    EXPECT_EQ(systemValue(5), period.next().month);
}

} // namespace
