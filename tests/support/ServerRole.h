#pragma once

#include "platform/db/SetName.h"

#include <QString>
#include <QStringList>

namespace testing_support {

// A log-in role of the test's own on the shared test server, neither a superuser nor allowed
// to make databases. It is let into the sets a test names, and dropped with its rights in those
// sets when it goes.
class ServerRole {
public:
    // A role named `name` (a set's clerks' role, say), or one of a name of its own.
    explicit ServerRole(const QString& name = QString());
    ~ServerRole();
    ServerRole(const ServerRole&) = delete;
    ServerRole& operator=(const ServerRole&) = delete;

    QString name() const { return m_name; }
    // `uri` with this role as its database user.
    QString uriFor(const QString& uri) const { return db::SetName::withRole(uri, m_name); }
    // Lets the role read and write every table of the set at `uri` and call its functions,
    // granted by the administrator.
    void letInto(const QString& uri);
    // The rights the program gave the role in the set at `uri` go when the role does.
    void hasRightsIn(const QString& uri) { m_sets << uri; }
    // Gives the role the rights of the role that owns the test sets (a member of the owners),
    // though it still may not make databases.
    void actAsOwner();

private:
    QString m_name;
    QStringList m_sets;
};


} // namespace testing_support
