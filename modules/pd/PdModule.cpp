/*
 * Describes count bills to the shared bill frame as one constant profile, and builds the library's
 * single state from it. Both are function-local statics, made on the first call. As state() calls
 * profile() while it constructs its own object, the profile is finished first and destroyed last,
 * so the state can refer to it for its whole life.
 */
#include "modules/pd/PdModule.h"

#include "billframe/BillModuleState.h"
#include "billframe/BillProfile.h"
#include "billframe/store/ColumnRoles.h"
#include "modules/pd/CountSheet.h"

namespace pdmodule {

namespace {

// Four boxes and no direction list: a count bill's sign lives in its lines.
JournalProfile journal()
{
    JournalProfile j;
    j.boxes = {
        {QStringLiteral("货品代码："), 3, false, QStringLiteral("fitemidnumber")},
        {QStringLiteral("货品名称："), 3, true, QStringLiteral("fitemidname")},
        {QStringLiteral("规格型号："), 0, false, QStringLiteral("fmodel")},
        {QStringLiteral("备注："), 0, false, QStringLiteral("fmemory")},
    };
    return j;
}

} // namespace

const BillProfile& profile()
{
    // Designated initialisers must keep the order in which BillProfile declares its members; a
    // member not named here takes its default.
    static const BillProfile p{.kind = 5,
                               .signedRoles = {ColumnRoles::Quantity, ColumnRoles::Price, ColumnRoles::Amount},
                               .linePrice = BillProfile::LinePrice::StockCostAlways,
                               .refusesEmptyQuantity = false,
                               .loadKeepsSigns = true,
                               .countsByShelf = true,
                               .editCommands = {{QStringLiteral("MenuCountSheet"), QStringLiteral("打印盘点表"), CountSheet::print, true},
                                                {QStringLiteral("MenuCountAll"), QStringLiteral("加入仓库全部货品"), CountSheet::addAll, true}},
                               .journal = journal()};
    return p;
}

BillModuleState& state()
{
    static BillModuleState s(profile());
    return s;
}

} // namespace pdmodule
