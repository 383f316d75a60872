#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// What became of a write transaction whose commit's answer was lost on the way back: asked of
// the server once no transaction still ending holds the writers' lock, it committed exactly
// when its write key (WriteKeys) is in the set. One that stored no key (a set not yet given the
// table) cannot be told.
namespace LostCommit {

enum class Outcome { Committed, Undone, Unknown };

// The question about the transaction that stored `key`, as one text of statements whose last
// one's answer tells (outcome()); it waits `lockWaitSeconds` at most for the writers' turn, which
// the statement `writersTurn` takes, is refused (lock_timeout) when it waits longer, and changes
// nothing.
QByteArray question(const QString& key, const QByteArray& writersTurn, int lockWaitSeconds);
Outcome outcome(const QByteArray& answer);

} // namespace LostCommit

} // namespace db
