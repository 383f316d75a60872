/*
 * Works out and checks how a payment is spread over a party's open items. Every comparison and sum
 * is done in whole cents, and doubles appear only at the edges. fillInOrder proposes the shares,
 * readMoney and readShare take what is typed over them, refusal checks the payment as a whole, and
 * onAccount gives the remainder.
 */
#include "modules/owed/SettlementPlan.h"
#include "platform/db/SqlFunctions.h"
#include "platform/ui/input/NumberText.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace settlementplan {

namespace {

QString money(qint64 c)
{
    return QString::number(double(c) / 100, 'f', 2);
}

const owed::PaymentStore::OpenBill* billOf(const QList<owed::PaymentStore::OpenBill>& bills, qint64 id)
{
    for (const owed::PaymentStore::OpenBill& b : bills)
        if (b.billId == id)
            return &b;
    return nullptr;
}

// A zero share suits any item. Nothing open counts as positive here, so a positive share against
// it passes this test and is stopped by the size check in refusal.
QString signProblem(qint64 open, qint64 share)
{
    if (share == 0 || (share < 0) == (open < 0))
        return {};
    return QStringLiteral("可核销%1，本次核销%2：两者应同为正数或同为负数。").arg(money(open), money(share));
}

} // namespace

qint64 cents(double amount)
{
    // The product can land just beside a whole number (19.99 * 100 falls slightly under 1999), so
    // it is rounded, not truncated.
    return qRound64(db::roundHalfAway(amount, 2) * 100);
}

QList<double> fillInOrder(const QList<owed::PaymentStore::OpenBill>& bills, double amount)
{
    // The total open on bills caps the credits used: with 20 open and a credit of 50, only 20 of
    // the credit is taken.
    qint64 owed = 0;
    for (const owed::PaymentStore::OpenBill& b : bills)
        owed += std::max<qint64>(0, cents(b.open));
    QList<qint64> shares(bills.size(), 0);
    qint64 credited = 0;
    for (int i = 0; i < bills.size(); ++i) {
        const qint64 share = std::min(std::max<qint64>(0, -cents(bills.at(i).open)), owed - credited);
        shares[i] = -share;
        credited += share;
    }
    // Credits taken add to the money to spread. With 100, -30 and 50 open and an amount of 60, 90
    // is available: the shares become 90, -30 and 0, which sum to 60 again.
    qint64 left = std::max<qint64>(0, cents(amount)) + credited;
    for (int i = 0; i < bills.size(); ++i) {
        // A credit clamps to 0 here, and the test below then keeps its negative share from the
        // first pass. No share exceeds `left`, so it never drops below 0, as clamp requires.
        const qint64 share = std::clamp<qint64>(cents(bills.at(i).open), 0, left);
        if (share > 0)
            shares[i] = share;
        left -= share;
    }
    QList<double> result;
    for (qint64 share : shares)
        result << double(share) / 100;
    return result;
}

Share readMoney(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return {0.0, {}};
    const QString text = ui::numbertext::ungrouped(typed);
    const ui::numbertext::Reading reading = ui::numbertext::read(text);
    if (!reading.value)
        return {std::nullopt, reading.problem};
    // A third decimal is refused, not rounded away, so the operator never saves a figure other
    // than the one typed.
    if (ui::numbertext::places(text) > 2)
        return {std::nullopt, QStringLiteral("“%1”的小数位数太多：金额只能精确到分（最多 2 位小数）。").arg(typed.trimmed())};
    return {double(cents(*reading.value)) / 100, {}};
}

Share readShare(const QString& typed, const owed::PaymentStore::OpenBill& item)
{
    const Share share = readMoney(typed);
    if (!share.amount)
        return {std::nullopt, QStringLiteral("本次核销") + share.problem};
    if (const QString problem = signProblem(cents(item.open), cents(*share.amount)); !problem.isEmpty())
        return {std::nullopt, problem};
    return share;
}

QString refusal(owed::Side side, const owed::PaymentStore::Payment& p, const QList<owed::PaymentStore::OpenBill>& bills)
{
    const QString partner = owed::partnerName(side);
    const QString what = side == owed::Side::Receivable ? QStringLiteral("收款金额") : QStringLiteral("付款金额");
    if (p.partnerId <= 0)
        return QStringLiteral("请先选择%1：输入%1代码，或按 F7 从列表中选择。").arg(partner);
    if (!p.date.isValid())
        return QStringLiteral("请输入单据日期。");
    // The finite test comes first, as cents has no meaning for infinity or NaN. An amount of 0.004
    // rounds to 0 cents and is refused as well.
    if (!std::isfinite(p.amount) || cents(p.amount) <= 0)
        return QStringLiteral("%1必须大于 0。请输入实际%2的金额。")
            .arg(what, side == owed::Side::Receivable ? QStringLiteral("收到") : QStringLiteral("付出"));
    if (std::abs(p.amount) >= 1e13)
        return QStringLiteral("%1过大，请核对后重新输入。").arg(what);
    if (p.accountId <= 0)
        return QStringLiteral("请选择结算账户（现金、银行、微信或支付宝）。");
    qint64 total = 0;
    for (const owed::PaymentStore::Settlement& row : p.rows) {
        const owed::PaymentStore::OpenBill* bill = billOf(bills, row.billId);
        // A row whose bill is not among the open items is named by its id in the messages.
        const QString number = bill ? bill->billNo : QString::number(row.billId);
        if (!std::isfinite(row.amount))
            return QStringLiteral("单据 %1 的本次核销金额不是数字，请改正。").arg(number);
        const qint64 share = cents(row.amount);
        if (!bill)
            return QStringLiteral("单据 %1 不能核销：只有已审核、未作废的单据可以核销。").arg(number);
        if (const QString problem = signProblem(cents(bill->open), share); !problem.isEmpty())
            return QStringLiteral("单据 %1 %2请改正。").arg(number, problem);
        // Sizes are compared without sign, so one test serves bills and credits: -30 open allows
        // shares down to -30. The signs were matched just above.
        if (std::abs(share) > std::abs(cents(bill->open)))
            return QStringLiteral("单据 %1 只有 %2 未核销，本次核销不能超过它。请改小本次核销金额。").arg(number, money(cents(bill->open)));
        total += share;
    }
    // Credit rows lower the total: rows of 90 and -30 fit a payment of 60.
    if (total > cents(p.amount))
        return QStringLiteral("本次核销合计 %1 超过了%2 %3。请改小核销金额，或改大%2。").arg(money(total), what, money(cents(p.amount)));
    return QString();
}

double onAccount(const owed::PaymentStore::Payment& p)
{
    qint64 settled = 0;
    for (const owed::PaymentStore::Settlement& row : p.rows)
        settled += cents(row.amount);
    // A payment of 100 with rows of 90 and -30 leaves 40 on account.
    return double(std::max<qint64>(0, cents(p.amount) - settled)) / 100;
}

} // namespace settlementplan
