// A clerk's day on a server set, as the set's clerks' role: neither the owner of the set's
// database nor a superuser, with only the rights the owner's log-in gave it.
#include "app/login/LoginCheck.h"
#include "bench/gen/AccountSetGenerator.h"
#include "billframe/journal/BillJournal.h"
#include "billframe/store/BillActions.h"
#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillSaver.h"
#include "billframe/store/StockPosting.h"
#include "common/BillKinds.h"
#include "common/PasswordHash.h"
#include "common/stockbooks/PeriodClose.h"
#include "platform/db/Connection.h"
#include "tests/figures/BooksFigures.h"
#include "tests/figures/CostingRun.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/SetClerks.h"

namespace {

constexpr int kInbound = 1, kOutbound = 3, kCount = 5;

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
        clerks = std::make_unique<testing_support::SetClerks>(setPath());
        clerk = db::Connection::open(clerks->set(), &error);
        ASSERT_TRUE(clerk) << error.toStdString();
    }

    void TearDown() override
    {
        clerk.reset();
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
        context.userId = 1;
        context.year = date.year();
        context.period = date.month();
        context.stockSign = kind == kOutbound ? -1 : 1;
        const SaveResult r = BillSaver(*clerk, BillLayout::read(*clerk, kind)).insertBill(bill(date, item, qty, price), context);
        EXPECT_TRUE(r.saved()) << (r.refusal ? r.refusal->text.toStdString() : std::string());
        return r.billId;
    }

    int systemValue(int row) { return clerk->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {row}).toInt(); }

    std::unique_ptr<testing_support::SetClerks> clerks;
    db::ConnectionPtr clerk;
};

TEST_F(ClerkDayTest, TheClerksRoleLogsInSavesChecksDeletesListsReportsCostsAndClosesAPeriod)
{
    EXPECT_EQ(clerk->scalar(QStringLiteral("SELECT CASE WHEN rolsuper OR rolcreatedb THEN 1 ELSE 0 END FROM pg_roles "
                                           "WHERE rolname = current_user")).toInt(), 0);
    // A server set lets no one in with no password.
    db().execute(QStringLiteral("UPDATE tblUser SET fpassword = ? WHERE fusername = '管理员'"), {password::hash(QStringLiteral("pw"))});
    const LoginCheck::Outcome login =
        LoginCheck::run(clerks->set(), QStringLiteral("管理员"), QStringLiteral("pw"), Session(), QDate(2024, 6, 30));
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

    const ActionResult removed = BillActions(*clerk, billkinds::of(kInbound), 1).run(BillAction::Delete, {deleted});
    EXPECT_TRUE(removed.done) << removed.message.toStdString();
    const JournalData listed = BillJournal(*clerk, kInbound, QStringLiteral("vGIn")).load(SqlWhere{QStringLiteral(" AND finterid IN (?, ?)"), {inbound, deleted}});
    EXPECT_EQ(listed.rows.size(), 1);
    EXPECT_EQ(StockPosting::current(*clerk), StockPosting::rebuild(*clerk));

    const QDate from(2023, 1, 1), to = day.addMonths(1);
    for (CostingRun::Method method : {CostingRun::Method::WeightedAverage, CostingRun::Method::Fifo})
        EXPECT_FALSE(CostingRun::run(*clerk, method, from, to).isEmpty());
    const BooksFigures figures = BooksFigures::read(*clerk, from, to);
    EXPECT_GT(figures.outboundLines(), 0);
    EXPECT_FALSE(figures.totals.isEmpty());

    // Every bill of the period checked, the period closes.
    for (const PeriodClose::OpenBill& open : PeriodClose::openBills(*clerk, period)) {
        const ActionResult checked = BillActions(*clerk, billkinds::of(open.kind), 1).run(BillAction::Check, {open.id});
        ASSERT_TRUE(checked.done) << checked.message.toStdString();
    }
    EXPECT_EQ(PeriodClose::close(*clerk, period), QString());
    EXPECT_EQ(systemValue(5), period.next().month);
}

} // namespace
