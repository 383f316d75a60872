/*
 * Gives the clerk a routed URI and access to the set, and closes shared connections before its
 * members go.
 */
#include "tests/support/RelayedClerk.h"

#include "platform/db/server/SharedConnections.h"

namespace testing_support {

RelayedClerk::RelayedClerk(const QString& set, int delayMs) : m_relay(set, delayMs), m_set(m_relay.route(m_role.uriFor(set)))
{
    m_role.letInto(set);
}

RelayedClerk::~RelayedClerk()
{
    db::SharedConnections::closeAll();
}

} // namespace testing_support
