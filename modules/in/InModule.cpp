#include "modules/in/InModule.h"

#include "billframe/BillModuleState.h"
#include "billframe/BillProfile.h"

namespace inmodule {

const BillProfile& profile()
{
    static const BillProfile p{1, QStringLiteral("采购入库单"), QStringLiteral("vGIn"), QStringLiteral("A"),
                               QStringLiteral("退货"), QStringLiteral("采购"), 1, false};
    return p;
}

BillModuleState& state()
{
    static BillModuleState s(profile());
    return s;
}

} // namespace inmodule
