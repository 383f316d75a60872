#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace db {
class Connection;
}

// Roles that log in with a scram-sha-256 password, made by the server's administrator `admin`,
// their password kept in a password file of the object's own that PGPASSFILE names while the
// object lives, as the README has a shop keep them. The roles stay: whoever made them drops
// them, once what they hold is gone.
class RolePasswords {
public:
    RolePasswords(db::Connection& admin, const QStringList& roles, const QString& password);
    ~RolePasswords();
    RolePasswords(const RolePasswords&) = delete;
    RolePasswords& operator=(const RolePasswords&) = delete;

private:
    QTemporaryDir m_files;
    QByteArray m_passFile;   // what PGPASSFILE named before
};
