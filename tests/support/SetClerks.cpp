#include "tests/support/SetClerks.h"

#include "platform/db/Connection.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"

#include <stdexcept>

namespace testing_support {

SetClerks::SetClerks(const QString& set)
    : m_role(std::make_unique<ServerRole>(db::ServerRoles::clerkRole(db::SetName::databaseOf(set)))), m_set(set)
{
    m_role->hasRightsIn(set);
    QString error;
    const db::ConnectionPtr owner = db::Connection::open(set, &error);
    if (!owner)
        throw std::runtime_error(error.toStdString());
    db::ServerRoles::letClerksIn(*owner);
}

} // namespace testing_support
