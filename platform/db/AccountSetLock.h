#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace db {

// A program's claim on an account set: an operating-system lock on the file "<set>-lock"
// beside the set, which the system lets go of when the program ends, however it ends. A
// logged-in program holds a shared claim for its whole session; work that replaces the set's
// file holds an exclusive one, which nobody gets while anyone else holds either kind. SQLite
// never touches the lock file, so the claims leave its own locking alone. A file with a second
// hard link gets no claim of either kind: each of its names would have a lock file of its own.
//
// The claims of one process on one set share one lock: an exclusive claim there turns the
// session's shared lock exclusive, and its end turns it back.
//
// On a server set the claims are the server's advisory locks, held by one connection of the
// program that the server closes, letting go of them, when the program ends however it ends.
//
// The lock file has the protection of the set (permission bits, group and, where the system
// allows, owner), so that whoever may work in the set may also lock it; a lock file made
// while the set was protected otherwise, or not there yet, follows it at the next claim of a
// program that may change it.
class AccountSetLock {
public:
    // Costing: a run of first-in-first-out costing, which writes in several transactions and
    // reads the bills once at its start, so a second run is refused while it lasts, naming who
    // runs it. On a file it locks the file "<set>-costing" beside the set, whose text names
    // the run's operator and computer; it leaves the session's claims alone.
    enum class Kind { Shared, Exclusive, Costing };

    // The claim, or nullptr with `error` (in Chinese, saying what to do) when the set's file
    // has another hard link, or someone else's claim is in the way, or the lock file cannot
    // be opened, or for an exclusive claim cannot be written.
    static std::unique_ptr<AccountSetLock> take(const QString& setPath, Kind kind, QString* error = nullptr);
    // The claim; throws DbError with the refusal.
    static std::unique_ptr<AccountSetLock> takeOrThrow(const QString& setPath, Kind kind);
    ~AccountSetLock();
    AccountSetLock(const AccountSetLock&) = delete;
    AccountSetLock& operator=(const AccountSetLock&) = delete;

    enum class Standing { Held, Unreachable, Lost };
    // Whether the claim still stands. On a server whose connection to the set was lost it is
    // taken again over a new one. Otherwise `why` tells the operator: the server cannot be
    // reached now (Unreachable), or the claim is lost for good (Lost: another program took the
    // set alone meanwhile, or the set is gone). A file's claim always stands.
    Standing renew(QString* why);

    // Records, for the refusals other programs meet, which operator holds the claims of this
    // program; they are told with the computer's name. On a file only a costing run tells.
    void nameHolder(int operatorId) const;
    // Gives the lock file the set's protection: for a set whose file was made under the claim.
    void followSet() const;

    // The lock file of the set however its path is spelt (links resolved).
    static QString lockFilePath(const QString& setPath);
    // Whether another program holds the set alone, to compact or restore it.
    static bool heldAloneElsewhere(const QString& setPath);

private:
    struct LockFile;
    struct CostingFile;
    class ServerClaims;
    AccountSetLock(std::shared_ptr<LockFile> file, Kind kind);
    explicit AccountSetLock(std::unique_ptr<CostingFile> costing);
    AccountSetLock(std::shared_ptr<ServerClaims> server, Kind kind);
    static std::unique_ptr<AccountSetLock> takeOnServer(const QString& uri, Kind kind, QString* error);
    static std::unique_ptr<AccountSetLock> takeCostingFile(const QString& resolvedSet, QString* error);
    static QStringList holdersOf(const CostingFile& costing, const QString& resolvedSet);

    std::shared_ptr<LockFile> m_file;
    std::unique_ptr<CostingFile> m_costing;
    std::shared_ptr<ServerClaims> m_server;
    Kind m_kind;
    int m_epoch = 0;   // on a server: the claims' epoch it was taken in
};

} // namespace db
