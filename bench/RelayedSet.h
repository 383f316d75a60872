#pragma once

#include "LatencyRelay.h"

#include <QString>

// A set on a server reached through a LatencyRelay on the loopback, as a branch across town
// reaches it.
class RelayedSet {
public:
    // `setUri` names a set on a server; each direction is held back `delayMs`.
    RelayedSet(const QString& setUri, int delayMs);

    const LatencyRelay& relay() const { return m_relay; }
    // The set's URI through the relay.
    QString name() const { return m_name; }

private:
    LatencyRelay m_relay;
    QString m_name;
};
