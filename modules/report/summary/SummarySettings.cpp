/*
 * Holds the fixed rows that configure each kind of summary and looks one up by its kind. The rows
 * sit in a constant static table, so the reference handed out outlives the dialog and window that
 * keep it as a member.
 */
#include "modules/report/summary/SummarySettings.h"

#include <array>

namespace {

using summary::Kind;

// Entries are positional and follow the field order of SummarySettings. An empty check box caption
// goes with an itemOnlyReportId of 0, which the result window reads as having no run per item.
const std::array<SummarySettings, 5> Table{{
    {Kind::SupplierPurchase, QStringLiteral("frmFind1"), QStringLiteral("frmResult1"), QStringLiteral("供应商采购汇总表"),
     QStringLiteral("供应商代码:"), QStringLiteral("供应商"), 2, false, false, QString(), 100, 0, false},
    {Kind::Inbound, QStringLiteral("frmFind3"), QStringLiteral("frmResult3"), QStringLiteral("入库汇总表"),
     QStringLiteral("供应商代码:"), QStringLiteral("供应商"), 2, false, false, QStringLiteral("按供应商汇总"), 102, 110, false},
    {Kind::Outbound, QStringLiteral("frmFind5"), QStringLiteral("frmResult5"), QStringLiteral("出库汇总表"),
     QStringLiteral("部门代码:"), QStringLiteral("部门"), 5, false, false, QString(), 104, 0, false},
    {Kind::CustomerSales, QStringLiteral("frmFind7"), QStringLiteral("frmResult7"), QStringLiteral("客户产品销售汇总表"),
     QStringLiteral("客户代码:"), QStringLiteral("客户"), 1, true, true, QString(), 106, 0, true},
    {Kind::ProductSales, QStringLiteral("frmFind9"), QStringLiteral("frmResult9"), QStringLiteral("产品销售汇总表"),
     QStringLiteral("客户代码:"), QStringLiteral("客户"), 1, true, true, QStringLiteral("按客户汇总"), 108, 111, true},
}};

} // namespace

const SummarySettings& summarySettings(summary::Kind kind)
{
    for (const SummarySettings& s : Table)
        if (s.kind == kind)
            return s;
    // Reached only for a kind without a row.
    return Table.front();
}
