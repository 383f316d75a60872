#pragma once

#include "common/Session.h"

namespace testing_support {

// Turns the logged-in operator into a clerk of a set that keeps all its bill kinds, with the
// right to edit receipts (A01) and not the right to see costs (E04).
inline void becomeClerkWithoutCost()
{
    Session s = session();
    s.gUserType = 0;
    s.gDefaultStockId = 1;
    s.rights = QStringLiteral(",A01,");
    publishSession(s);
}

} // namespace testing_support
