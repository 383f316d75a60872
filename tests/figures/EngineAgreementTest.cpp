#include "bench/gen/AccountSetGenerator.h"
#include "platform/db/Connection.h"
#include "tests/figures/BooksFigures.h"
#include "tests/figures/CostingRun.h"
#include "tests/support/AccountSetFixture.h"

#include <QDir>

namespace {

// The generated bills run from 2023-01-01 over two years: the range leaves bills before it, to
// open with, and after it, for the runs to leave alone.
const QDate kFrom(2023, 7, 1);
const QDate kTo(2024, 6, 30);
constexpr double kCent = 0.005;

// One seed makes the same set in a file and on a server; the same costing runs over the same
// range must then leave every line, and the totals of every stock report, alike on both.
class EngineAgreementTest : public testing_support::AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "sets a file beside a server set";
        GenerateOptions options;
        options.goods = 40;
        options.bills = 400;
        options.lines = 5;
        options.seed = 7;
        // The fixture's server set is replaced, as pelvan_gen replaces whatever set it is given.
        for (const QString& set : {QDir(folder()).filePath(QStringLiteral("generated.qv")), setPath()}) {
            QString error;
            ASSERT_TRUE(AccountSetGenerator::generate(set, options, &error)) << error.toStdString();
            m_sets << db::Connection::open(set, &error);
            ASSERT_TRUE(m_sets.last()) << error.toStdString();
        }
    }

    void TearDown() override
    {
        m_sets.clear();
        AccountSetFixture::TearDown();
    }

    db::Connection& file() { return *m_sets.at(0); }
    db::Connection& server() { return *m_sets.at(1); }

    // What differs beyond a cent, the first few of it; empty when the sets agree.
    static QString disagreement(const BooksFigures& onFile, const BooksFigures& onServer)
    {
        const QStringList found = onFile.differences(onServer, kCent);
        if (found.isEmpty())
            return QString();
        return QStringLiteral("%1 differences (file against server):\n").arg(found.size()) + found.mid(0, 20).join(QLatin1Char('\n'));
    }

private:
    QList<db::ConnectionPtr> m_sets;
};

TEST_F(EngineAgreementTest, CostingRunsLeaveTheSameLinesAndStockReportsOnFileAndServer)
{
    const BooksFigures generated = BooksFigures::read(file(), kFrom, kTo);
    ASSERT_GT(generated.outboundLines(), 500);
    EXPECT_EQ(disagreement(generated, BooksFigures::read(server(), kFrom, kTo)), QString());

    for (CostingRun::Method method : {CostingRun::Method::WeightedAverage, CostingRun::Method::Fifo}) {
        SCOPED_TRACE(method == CostingRun::Method::Fifo ? "FIFO" : "weighted average");
        const QString run = CostingRun::run(file(), method, kFrom, kTo);
        EXPECT_EQ(run, CostingRun::run(server(), method, kFrom, kTo));
        const BooksFigures onFile = BooksFigures::read(file(), kFrom, kTo);
        ASSERT_FALSE(generated.differences(onFile, kCent).isEmpty()) << "the run priced nothing: " << run.toStdString();
        EXPECT_EQ(disagreement(onFile, BooksFigures::read(server(), kFrom, kTo)), QString());
    }
}

} // namespace
