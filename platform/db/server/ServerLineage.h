#pragma once

#include "platform/db/server/ServerHistory.h"

#include <QByteArray>
#include <QString>

struct pg_result;

namespace db {

// Where a set's server stands in its history, as the server tells it: the server's system
// identifier (a standby made from a primary shares it), the set's database and mark, and for a server that
// takes writes its timeline (a promoted standby begins a new one) and log position. A program
// that has seen the set on a newer timeline, or further on the same one, is on an older copy of
// the set: an old primary started again after its standby took over, or a copy restored over it.
namespace ServerLineage {

struct Standing {
    QString system;
    QString database;
    qint64 mark = 0;
    bool standby = false;
    // On a standby, only the timeline: the one it has got to.
    ServerHistory::Seen at;
    // The standbys that stream from it now.
    int followers = 0;
    // When the server was started, to the microsecond: the same server, reached by two names,
    // tells the same.
    QString started;
    // When the session that asked began, to the microsecond: it tells the session from a later
    // one given the same process id, and from another server's.
    QString session;
};

// The one statement that asks it, any role may run it; it selects `alsoSelect` too, after the
// rest, where given.
QByteArray question(const QByteArray& alsoSelect = {});
Standing standingOf(const pg_result* answer);
// Which program's file remembers the set.
QString identity(const Standing& standing);

// The timeline and position after a commit, from the answer to the log message the commit's
// wait for the disk writes: its position, and the name of the log file it went in.
ServerHistory::Seen commitAt(const pg_result* answer);

enum class Judgement { Same, Newer, Behind };
// `now` is the server's answer to a question asked at `askedAt` (milliseconds since the epoch).
Judgement judge(const ServerHistory::Seen& seen, const ServerHistory::Seen& now, qint64 askedAt);

// What the operator is told of a server (host:port) that is behind what was seen.
QString behindText(const QString& server, const ServerHistory::Seen& seen, const ServerHistory::Seen& now);

} // namespace ServerLineage

} // namespace db
