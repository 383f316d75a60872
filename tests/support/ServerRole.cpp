#include "tests/support/ServerRole.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

db::ConnectionPtr openAsAdministrator(const QString& uri)
{
    QString error;
    db::ConnectionPtr c = db::Connection::open(uri, &error);
    if (!c)
        throw std::runtime_error(error.toStdString());
    return c;
}

QString serverUri()
{
    return QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER"));
}

} // namespace

ServerRole::ServerRole()
{
    static int made = 0;
    m_name = QStringLiteral("clerk_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    openAsAdministrator(serverUri())->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB NOSUPERUSER").arg(m_name));
}

ServerRole::~ServerRole()
{
    try {
        for (const QString& set : std::as_const(m_sets))
            openAsAdministrator(set)->executeScript(QStringLiteral("DROP OWNED BY %1").arg(m_name));
        openAsAdministrator(serverUri())->executeScript(QStringLiteral("DROP ROLE %1").arg(m_name));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "dropping the role " << m_name.toStdString() << " failed: " << e.what();
    }
}

QString ServerRole::uriFor(const QString& uri) const
{
    QUrl url(uri);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("user"));
    query.addQueryItem(QStringLiteral("user"), m_name);
    url.setQuery(query);
    return url.toString();
}

void ServerRole::letInto(const QString& uri)
{
    openAsAdministrator(uri)->executeScript(
        QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(m_name));
    m_sets << uri;
}

} // namespace testing_support
