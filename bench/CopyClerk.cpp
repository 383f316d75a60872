/*
 * Gives a benchmark a clerks' role on a server set for as long as the object lives. The
 * constructor works over the owner's connection and keeps two results: the set's name under the
 * new role and the administrator's log-in key. The destructor opens the set as its owner again and
 * drops the role.
 */
#include "CopyClerk.h"

#include "ServerShop.h"

#include "bench/gen/GeneratedSetLogIn.h"
#include "common/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/server/SharedConnections.h"

#include <cstdio>
#include <stdexcept>

namespace {

const QString kPassword = QStringLiteral("clerk-Bench-7");

} // namespace

CopyClerk::CopyClerk(const QString& set) : m_set(set), m_role(db::ServerRoles::clerkRole(db::SetName::databaseOf(set)))
{
    const db::ConnectionPtr owner = db::Connection::open(set);
    if (!owner)
        throw std::runtime_error("cannot open the set's copy");
    // A role a stopped run left behind holds nothing: its copy was dropped with it.
    owner->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role));
    m_passwords.emplace(*owner, QStringList{m_role}, kPassword);
    db::ServerRoles::letClerksIn(*owner);
    giveAdministratorPassword(*owner, kPassword);
    const QString stored = owner->scalar(QStringLiteral("SELECT fpassword FROM tblUser WHERE fuserid = ?"),
                                         {GeneratedSetLogIn::kAdministrator})
                               .toString();
    // The key depends on the salt inside the stored password, so the read has to follow
    // giveAdministratorPassword.
    m_key = password::key(kPassword, password::saltOf(stored));
    m_clerkSet = db::SetName::withRole(set, m_role);
}

CopyClerk::~CopyClerk()
{
    db::SharedConnections::closeAll();
    try {
        const db::ConnectionPtr owner = db::Connection::open(m_set);
        // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so DROP
        // OWNED goes first.
        owner->executeScript(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(m_role));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot drop %s: %s\n", m_role.toUtf8().constData(), e.what());
    }
}
