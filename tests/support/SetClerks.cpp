#include "tests/support/SetClerks.h"

#include "platform/db/Connection.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetName.h"

#include <QHash>
#include <stdexcept>

namespace testing_support {

namespace {

// The clerks' role of the set at `set`: the one a test made already while any of its operators
// is still there, else a new one.
std::shared_ptr<ServerRole> clerksOf(const QString& set)
{
    static QHash<QString, std::weak_ptr<ServerRole>> made;
    const QString name = db::ServerRoles::clerkRole(db::SetName::databaseOf(set));
    if (std::shared_ptr<ServerRole> kept = made.value(name).lock())
        return kept;
    auto role = std::make_shared<ServerRole>(name);
    role->hasRightsIn(set);
    made.insert(name, role);
    return role;
}

} // namespace

SetClerks::SetClerks(const QString& set)
    : m_role(clerksOf(set)), m_set(set)
{
    QString error;
    const db::ConnectionPtr owner = db::Connection::open(set, &error);
    if (!owner)
        throw std::runtime_error(error.toStdString());
    db::ServerRoles::letClerksIn(*owner);
}

} // namespace testing_support
