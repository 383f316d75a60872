#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// The users of an account set: listing, adding, deleting and passwords. Every routine throws
// db::DbError on a database failure and leaves the account set as it was.
namespace UserAdmin {

struct User {
    int id = 0;
    QString name;
    int type = 0;   // 1 administrator, 0 normal user
    // The wrong passwords in a row since the last right one, which a server set counts for its
    // log-ins; 0 on a file set.
    int failedLogIns = 0;
};

QList<User> listUsers(db::Connection& connection);

// Adds a user under the next id of the 'tblUser' counter; the name and the password are
// trimmed first. Returns the new id, or 0 when the name is taken.
int addUser(db::Connection& connection, const QString& name, const QString& password, int type);

// The refusal when bills, orders, notices or invoices name the user; empty when he may go.
QString usedBy(db::Connection& connection, int userId);
// Deletes the user together with his grants.
void deleteUser(db::Connection& connection, int userId);
void clearPassword(db::Connection& connection, int userId);

// Replaces the user's password when `oldPassword` matches the stored one (both trimmed);
// false, with nothing written, when it does not. On a server set logged in through its
// functions only the logged-in operator's own, which the server checks without the program
// reading any verifier.
bool changePassword(db::Connection& connection, int userId, const QString& oldPassword,
                    const QString& newPassword);

QString typeName(int type);

} // namespace UserAdmin
