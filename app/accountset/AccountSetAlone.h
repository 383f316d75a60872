#pragma once

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

// An account set held alone while its file is replaced: the exclusive claim, refused while
// another program is logged in, even one that runs no statement at the moment (or still works
// in the log left beside the name of a set moved away, which the refusal names); and, when the
// file exists, a connection that has merged the set's log back and keeps every other
// connection out (one not logged in, say) until it closes.
class AccountSetAlone {
public:
    // Throws db::DbError with the refusal.
    explicit AccountSetAlone(const QString& path);

    // The holding connection; null while the set's file is not made yet.
    db::Connection* connection() const { return m_hold.get(); }
    // The set's file has been made or replaced: the lock file takes its protection.
    void fileMade() const { m_claim->followSet(); }

private:
    std::unique_ptr<db::AccountSetLock> m_claim;
    db::ConnectionPtr m_hold;   // declared last, so it closes before the claim ends
};
