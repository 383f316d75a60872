/*
 * Points PGPASSFILE at a file of its own before the roles are created, and puts the old value back
 * at the end.
 */
#include "RolePasswords.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <stdexcept>

RolePasswords::RolePasswords(db::Connection& admin, const QStringList& roles, const QString& password)
    : m_passFile(qgetenv("PGPASSFILE"))
{
    QFile passwords(m_files.filePath(QStringLiteral("pgpass")));
    // libpq ignores a password file that group or others can read.
    if (!passwords.open(QIODevice::WriteOnly)
        || !passwords.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot write the password file");
    QString creation = QStringLiteral("SET password_encryption = 'scram-sha-256'");
    for (const QString& role : roles) {
        passwords.write(QStringLiteral("*:*:*:%1:%2\n").arg(role, password).toUtf8());
        creation += QStringLiteral("; CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password);
    }
    // Closing flushes the lines, so a connection opened from here on finds them.
    passwords.close();
    qputenv("PGPASSFILE", QFile::encodeName(passwords.fileName()));
    admin.executeScript(creation);
}

RolePasswords::~RolePasswords()
{
    // Null means the variable was not set, which differs from set but empty.
    if (m_passFile.isNull())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", m_passFile);
}
