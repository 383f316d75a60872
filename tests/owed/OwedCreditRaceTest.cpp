// Where the set refuses sales past a credit limit, the save checks the limit in its turn: of two
// programs, each a process of its own, that save a sale to one customer at the same moment where
// the limit leaves room for only one, one is saved and the other refused, every round; and a
// sale being changed counts once. On a file set and on a server set as a clerk.
#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillSaver.h"
#include "common/BillKinds.h"
#include "common/owed/CreditCheck.h"
#include "common/owed/OwedOpenings.h"
#include "platform/db/DbError.h"
#include "tests/owed/OwedFixture.h"
#include "tests/support/OtherProgram.h"

#include <unistd.h>

using namespace owed;
using testing_support::OtherProgram;

namespace {

class OwedCreditRaceTest : public OwedFixture {
protected:
    // A sale of one line to C1 worth `sold`, as the sales window sends it.
    static BillData saleOf(const BillLayout& layout, double sold)
    {
        BillData b;
        for (const HeaderField& field : layout.lookupFields) {
            const qint64 id = field.fieldName.compare(QLatin1String("fcustomerid"), Qt::CaseInsensitive) == 0 ? C1
                            : field.fieldName.compare(QLatin1String("fstockid1"), Qt::CaseInsensitive) == 0 ? Warehouse
                                                                                                              : 0;
            b.lookupIds << (id ? QString::number(id) : QString());
            b.lookupTexts << (id ? QStringLiteral("选中") : QString());
        }
        for (qsizetype i = 0; i < layout.textFields.size(); ++i)
            b.fieldTexts << QString();
        b.date = QDate(2025, 1, 20);
        BillLine line;
        line.gridRow = 1;
        line.cells.insert(1, LineCell{QStringLiteral("X"), QString::number(Goods), 0});
        line.cells.insert(6, LineCell{QStringLiteral("1"), QString(), 1});
        line.cells.insert(10, LineCell{QString::number(sold, 'f', 2), QString(), sold});
        b.lines << line;
        return b;
    }

    // A sale's save to C1 of 2,500.00 by operator `maker`, checked against C1's limit.
    static SaveContext saleContext(qint64 maker)
    {
        SaveContext context;
        context.kind = 4;
        context.userId = maker;
        context.year = 2025;
        context.period = 1;
        context.stockSign = billkinds::of(4).stockSign;
        context.defaultStock = Warehouse;
        context.creditCustomer = C1;
        context.creditSale = 2500.00;
        return context;
    }

    // C1 owes 15,300.00 against a limit of 19,300.00, which the set refuses to pass: room for 4,000.00.
    void roomFor4000()
    {
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '1' WHERE ftypeid = 60"));
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '0' WHERE ftypeid = 42"));
        OwedOpenings::save(work(), Side::Receivable, {{C1, {}, {}, 15300.00, {}}});
        CreditCheck::saveLimits(work(), {{C1, {}, {}, 19300.00}});
    }

    // A program that, once the pipe `go` closes, saves a sale of 2,500.00 to C1 and says "saved"
    // or the refusal.
    std::unique_ptr<OtherProgram> seller(const int (&go)[2]) const
    {
        const QString set = onServer() ? clerk->set() : setPath();
        const testing_support::ClerkOperator* const asClerk = clerk.get();
        const int wait = go[0];
        const int start = go[1];
        return std::make_unique<OtherProgram>([set, asClerk, wait, start](const OtherProgram::Say& say) {
            // Only the test keeps the pipe's writing end, so that its closing is the start.
            ::close(start);
            try {
                const db::ConnectionPtr c = db::Connection::open(set);
                if (asClerk)
                    asClerk->logInOn(*c);
                const BillLayout layout = BillLayout::read(*c, 4);
                const SaveContext context = saleContext(asClerk ? testing_support::ClerkOperator::kId : 1);
                BillSaver saver(*c, layout);
                const BillData sale = saleOf(layout, 2500.00);
                say("ready");
                char nothing = 0;
                while (::read(wait, &nothing, 1) > 0) {
                }
                const SaveResult r = saver.insertBill(sale, context);
                say(r.saved() ? QByteArray("saved") : "refused " + r.refusal->text.toUtf8());
            } catch (const db::DbError& e) {
                // A server's function refuses the sale itself.
                say("refused " + e.message().toUtf8());
            } catch (const std::exception& e) {
                say(QByteArray("failed ") + e.what());
            }
        });
    }
};

TEST_F(OwedCreditRaceTest, OfTwoSalesRacingPastOneLimitOneIsRefusedEveryRound)
{
    roomFor4000();
    for (int round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        db().execute(QStringLiteral("DELETE FROM icstockbillentry"));
        db().execute(QStringLiteral("DELETE FROM icstockbill"));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const std::unique_ptr<OtherProgram> first = seller(go);
        const std::unique_ptr<OtherProgram> second = seller(go);
        ::close(go[0]);
        ASSERT_EQ(first->next(), "ready");
        ASSERT_EQ(second->next(), "ready");
        ::close(go[1]);
        const QList<QByteArray> told{first->next(), second->next()};
        EXPECT_EQ(told.count("saved"), 1) << told.join(" / ").toStdString();
        const QByteArray refused = told.value(told.indexOf("saved") == 0 ? 1 : 0);
        EXPECT_TRUE(refused.startsWith("refused ") && refused.contains("超出信用额度1000.00")) << refused.toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbill")).toInt(), 1);
    }
}

TEST_F(OwedCreditRaceTest, ASaleBeingChangedCountsOnce)
{
    roomFor4000();
    const BillLayout layout = BillLayout::read(work(), 4);
    BillSaver saver(work(), layout);
    const SaveContext context = saleContext(onServer() ? testing_support::ClerkOperator::kId : 1);
    const SaveResult sold = saver.insertBill(saleOf(layout, 2500.00), context);
    ASSERT_TRUE(sold.saved()) << sold.refusal->text.toStdString();
    // Changed to 4,000.00 the sale takes C1 to its limit exactly: 15,300 + 4,000, its old 2,500
    // not counted beside it.
    const auto changed = [&](double amount) {
        SaveContext change = context;
        change.creditSale = amount;
        try {
            const SaveResult r = saver.updateBill(sold.billId, saleOf(layout, amount), change);
            return r.saved() ? QString() : r.refusal->text;
        } catch (const db::DbError& e) {
            return e.message().remove(QStringLiteral("服务器拒绝了这项操作："));
        }
    };
    EXPECT_EQ(changed(4000.00), QString());
    EXPECT_EQ(changed(4000.01), QStringLiteral("客户“甲商店”的信用额度是19300.00，现欠15300.00，加上这张单据的4000.01后将欠19300.01，超出信用额度0.01。"
                                               "账套设置为超出信用额度时禁止保存，请先收款，或请管理员调整信用额度。"));
}

} // namespace
