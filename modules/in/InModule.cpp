/*
 * Holds the inbound module's profile and state as function statics; the state is built from the
 * profile on first use.
 */
#include "modules/in/InModule.h"

#include "billframe/BillModuleState.h"
#include "billframe/BillProfile.h"

namespace inmodule {

const BillProfile& profile()
{
    static const BillProfile p{.kind = 1};
    return p;
}

BillModuleState& state()
{
    static BillModuleState s(profile());
    return s;
}

} // namespace inmodule
