#pragma once

#include "platform/db/AccountSetLock.h"

#include <QStringList>

namespace db {

// A claim on a set kept in a file: an operating-system lock on the file "<set>-lock" beside the
// set. SQLite never touches the lock file, so the claims leave its own locking alone. A file
// with a second hard link gets no claim of either kind: each of its names would have a lock
// file of its own.
//
// The lock file has the protection of the set (permission bits, group and, where the system
// allows, owner), so that whoever may work in the set may also lock it; a lock file made
// while the set was protected otherwise, or not there yet, follows it at the next claim of a
// program that may change it.
//
// A costing run locks the file "<set>-costing" beside the set, whose text names the run's
// operator and computer.
class FileClaim final : public AccountSetLock {
public:
    // The claim, or nullptr with `error` when the set's file has another hard link, or someone
    // else's claim is in the way, or the lock file cannot be opened, or for an exclusive claim
    // cannot be written.
    static std::unique_ptr<AccountSetLock> take(const QString& setPath, Kind kind, QString* error);
    ~FileClaim() override;

    Standing renew(QString*) override { return Standing::Held; }
    void nameHolder(int operatorId) const override;
    void followSet() const override;

    static QString lockFilePath(const QString& setPath);
    static bool heldAloneElsewhere(const QString& setPath);

private:
    struct LockFile;
    struct CostingFile;
    FileClaim(std::shared_ptr<LockFile> file, Kind kind);
    explicit FileClaim(std::unique_ptr<CostingFile> costing);
    static std::unique_ptr<AccountSetLock> takeCostingFile(const QString& resolvedSet, QString* error);
    static QStringList holdersOf(const CostingFile& costing, const QString& resolvedSet);

    std::shared_ptr<LockFile> m_file;
    std::unique_ptr<CostingFile> m_costing;
    Kind m_kind;
};

} // namespace db
