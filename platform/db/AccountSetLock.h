#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace db {

class Connection;

// A program's claim on an account set. A logged-in program holds a shared claim for its whole
// session; work that replaces or rewrites the set holds an exclusive one, which nobody gets
// while anyone else holds either kind. The claims of one process on one set share one lock: an
// exclusive claim there turns the session's shared claim exclusive, and its end turns it back.
//
// On a file (FileClaim) the claims are operating-system locks on a file beside the set, which
// the system lets go of when the program ends, however it ends: they cannot be lost while the
// program runs. On a server (ServerClaim) they are the server's advisory locks, held by one
// connection of the program; the server lets go of them when that connection is lost (the
// server restarted, the session ended by an administrator). The program then takes them again
// as soon as the connection is back, and before any write of its own; a write whose claim
// cannot be taken again is refused. The set carries a mark that work under the exclusive claim
// changes, and every write checks in its own transaction that the mark is still the one its
// program found when it claimed the set, so that no write goes into a set replaced while its
// program held no claim.
class AccountSetLock {
public:
    // Costing: a run of first-in-first-out costing, which writes in several transactions and
    // reads the bills once at its start, so a second run is refused while it lasts, naming who
    // runs it. It leaves the session's claims alone.
    enum class Kind { Shared, Exclusive, Costing };

    // The claim, or nullptr with `error` (in Chinese, saying what to do) when someone else's
    // claim is in the way or the claim cannot be taken at all (see the two ways for why).
    static std::unique_ptr<AccountSetLock> take(const QString& setPath, Kind kind, QString* error = nullptr);
    // The claim; throws DbError with the refusal.
    static std::unique_ptr<AccountSetLock> takeOrThrow(const QString& setPath, Kind kind);
    virtual ~AccountSetLock() = default;
    AccountSetLock(const AccountSetLock&) = delete;
    AccountSetLock& operator=(const AccountSetLock&) = delete;

    enum class Standing { Held, Unreachable, Lost };
    // Whether the claim still stands. On a server whose connection to the set was lost it is
    // taken again over a new one. Otherwise `why` tells the operator: the server cannot be
    // reached now (Unreachable), or the claim is lost for good (Lost: another program took the
    // set alone meanwhile, replaced it, or the set is gone). A file's claim always stands.
    virtual Standing renew(QString* why) = 0;
    // The same before work the calling thread begins, without a round trip of its own: what the
    // program knows is told at once, and on a server the thread's connection to the set asks the
    // rest (whether the set was replaced meanwhile) in front of its next exchange, which is
    // refused (DbError SessionLost) where it was: the work that asked ends there and offers the
    // log-in again.
    virtual Standing renewBeforeWork(QString* why) { return renew(why); }

    // Records, for the refusals other programs meet, which operator holds the claims of this
    // program; they are told with the computer's name. On a file only a costing run tells.
    virtual void nameHolder(int operatorId) const = 0;
    // Gives the lock file the set's protection: for a set whose file was made under the claim.
    virtual void followSet() const {}
    // Under an exclusive claim: records in `set`'s transaction that the set was replaced or
    // rewritten, so that programs which lost their claims meanwhile find their writes refused.
    // Throws DbError. A file's claims are never lost, and leave the file as it is.
    virtual void markRewritten(Connection& set) const { (void)set; }

    // The lock file of a file set however its path is spelt (links resolved).
    static QString lockFilePath(const QString& setPath);
    // Whether another program holds the file set alone, to compact or restore it.
    static bool heldAloneElsewhere(const QString& setPath);

    // `onLost` runs (on any thread) when a write is refused because this program's claim on a
    // server set was lost: the program may then offer the log-in again.
    static void setOnLost(std::function<void()> onLost);
    static void tellLost();

protected:
    AccountSetLock() = default;
};

} // namespace db
