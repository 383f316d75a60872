#include "tests/support/OwnServer.h"

#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "schema/AccountSetBuilder.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ServerRole.h"

#include <QProcess>
#include <stdexcept>

namespace testing_support {

OwnServer::OwnServer(const QString& database, int port) : m_database(database), m_port(port)
{
    QString out;
    if (!m_dir.isValid() || !script(QStringLiteral("start"), &out, port > 0 ? QStringList{QString::number(port)} : QStringList()))
        throw std::runtime_error("the test's own server did not start");
    m_uri = out.trimmed();
    try {
        administer(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB NOSUPERUSER").arg(ownerRole()));
        administer(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, ownerRole()));
        m_set = withRole(db::SetName::withDatabase(m_uri, database), ownerRole());
        QString error;
        if (!schema::buildAccountSet(m_set, &error))
            throw std::runtime_error(error.toStdString());
    } catch (...) {
        script(QStringLiteral("stop"));
        throw;
    }
}

OwnServer::~OwnServer()
{
    script(QStringLiteral("stop"));
}

QString OwnServer::setOverNetwork() const
{
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(ownerRole()).arg(m_port).arg(m_database);
}

bool OwnServer::script(const QString& action, QString* out, const QStringList& more)
{
    QProcess run;
    run.start(QStringLiteral(PELVAN_SOURCE_DIR "/scripts/pg-scratch"), QStringList{action, m_dir.path()} + more);
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(run.readAllStandardOutput());
    return true;
}

void OwnServer::administer(const QString& sql)
{
    QString error;
    const db::ConnectionPtr admin = db::Connection::open(m_uri, &error);
    if (!admin)
        throw std::runtime_error(error.toStdString());
    admin->executeScript(sql);
}

void OwnServer::halt()
{
    if (!script(QStringLiteral("halt")))
        throw std::runtime_error("the test's own server did not stop");
}

void OwnServer::crash()
{
    if (!script(QStringLiteral("crash")))
        throw std::runtime_error("the test's own server did not stop");
}

void OwnServer::resume()
{
    if (!script(QStringLiteral("resume")))
        throw std::runtime_error("the test's own server did not start again");
}

} // namespace testing_support
