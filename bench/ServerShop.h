#pragma once

#include "RolePasswords.h"

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

struct GenerateOptions;

// Gives the administrators of the set on `c` the password `password`: a server set lets no one
// in with none.
void giveAdministratorPassword(db::Connection& c, const QString& password);

// The books on a server as a shop keeps them: a database of their own owned by the owner's role,
// which generates them, and the clerks' role, which works in them (the log-in refuses a
// superuser); the administrator's password is `password`. Both roles have scram-sha-256
// passwords, kept in a password file of the object's own that PGPASSFILE names meanwhile, as the
// README has a shop keep them. The database, the roles and the file go with the object.
class ServerShop {
public:
    ServerShop(const QString& server, const GenerateOptions& books, const QString& password);
    ~ServerShop();
    ServerShop(const ServerShop&) = delete;
    ServerShop& operator=(const ServerShop&) = delete;

    // The set's name as the clerks' role reaches it.
    QString clerkSet() const { return m_clerkSet; }

private:
    db::ConnectionPtr m_admin;
    QString m_database;
    QString m_owner;
    QString m_clerk;
    std::optional<RolePasswords> m_passwords;
    QString m_clerkSet;
};
