#pragma once

#include "platform/db/server/ServerLineage.h"

#include <QByteArrayList>
#include <QString>

namespace db {

// A set's name may list a primary and its standby. Once a standby has been promoted, the old
// primary, started again by mistake, takes writes too: a program that never saw the new
// timeline (a new computer, a wiped data folder) would write into whichever it reaches first,
// and the same bill numbers would stand for other bills on the two servers. So a program on a
// primary that no standby streams from asks the other servers the name lists what they are:
// those after it, and those before it that the connection passed as standbys.
namespace RivalPrimary {

// How long each of those servers is given to answer: one that does not (its machine is dead)
// is no rival, and costs each new connection that much while no standby streams.
constexpr int kAnswerSeconds = 2;

// What the operator is told where another server the set's name `uri` lists beside `reached`
// (host:port, on the set standing at `standing`) holds the same set and takes writes as well,
// or follows a newer timeline: empty where none does. The servers the connection found
// `unreachable` a moment ago are not asked again.
QString refusal(const QString& uri, const QString& reached, const ServerLineage::Standing& standing, const QByteArrayList& unreachable);

} // namespace RivalPrimary

} // namespace db
