/*
 * Translates a side of the money owed into the bill kinds, words, tables, columns and right codes
 * that belong to it. Each function that takes a side treats whatever is not Receivable as Payable.
 * The table and column names are put straight into SQL text by the callers, so they must remain
 * plain identifiers.
 */
#include "common/owed/OwedKinds.h"

#include <stdexcept>

namespace owed {

namespace {

bool receivable(Side side)
{
    return side == Side::Receivable;
}

} // namespace

int paymentKind(Side side)
{
    return receivable(side) ? ReceiptKind : PaymentKind;
}

int billKind(Side side)
{
    return receivable(side) ? 4 : 1;
}

Side sideOfPaymentKind(int kind)
{
    if (kind == ReceiptKind)
        return Side::Receivable;
    if (kind == PaymentKind)
        return Side::Payable;
    throw std::out_of_range("no payment kind");
}

QString partnerName(Side side)
{
    return receivable(side) ? QStringLiteral("客户") : QStringLiteral("供应商");
}

QString paymentName(Side side)
{
    return receivable(side) ? QStringLiteral("收款单") : QStringLiteral("付款单");
}

QString onAccountName(Side side)
{
    return receivable(side) ? QStringLiteral("预收款") : QStringLiteral("预付款");
}

QString partnerColumn(Side side)
{
    return receivable(side) ? QStringLiteral("fcustomerid") : QStringLiteral("fsupplyid");
}

QString amountColumn(Side side)
{
    return receivable(side) ? QStringLiteral("famountTax") : QStringLiteral("famount");
}

QString partnerTable(Side side)
{
    return receivable(side) ? QStringLiteral("tblOrganization") : QStringLiteral("tblSupply");
}

QString rightOf(Side side, Work work)
{
    // Indexed by the value of Work, so the order must follow that enum: Receivable with Check
    // gives "J02", Payable with Query "K20".
    static const char* const codes[] = {"01", "02", "03", "20"};
    return (receivable(side) ? QStringLiteral("J") : QStringLiteral("K")) + QLatin1String(codes[int(work)]);
}

QString reportRight(Side side)
{
    return receivable(side) ? QStringLiteral("R30") : QStringLiteral("R31");
}

// Any number beginning with J or K counts, not just the ones rightOf() builds, while the report
// rights must match whole: "J99" is true, "R32" false.
bool isOwedRight(const QString& number)
{
    return number.startsWith(QLatin1Char('J')) || number.startsWith(QLatin1Char('K')) || number == QLatin1String("R30")
           || number == QLatin1String("R31");
}

} // namespace owed
