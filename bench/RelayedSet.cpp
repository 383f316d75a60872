/*
 * The name is the relay's route, so the relay comes first.
 */
#include "RelayedSet.h"

RelayedSet::RelayedSet(const QString& setUri, int delayMs) : m_relay(setUri, delayMs), m_name(m_relay.route(setUri)) {}
