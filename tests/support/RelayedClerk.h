#pragma once

#include "bench/LatencyRelay.h"
#include "tests/support/ServerRole.h"

namespace testing_support {

// A clerk far from the server: a role of the test's own with no more rights than the set's
// tables, whose connections go through a relay that counts them and their round trips. Before
// the role goes, the program lets go of the connections it keeps; the set must still be there.
class RelayedClerk {
public:
    // `set` is the set's URI as its owner; `delayMs` holds back each direction of the relay.
    explicit RelayedClerk(const QString& set, int delayMs = 0);
    ~RelayedClerk();
    RelayedClerk(const RelayedClerk&) = delete;
    RelayedClerk& operator=(const RelayedClerk&) = delete;

    // The set's URI as the clerk, through the relay.
    QString set() const { return m_set; }
    const LatencyRelay& relay() const { return m_relay; }
    LatencyRelay& relay() { return m_relay; }

private:
    ServerRole m_role;
    LatencyRelay m_relay;
    QString m_set;
};

} // namespace testing_support
