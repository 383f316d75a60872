#include "tests/support/AccountSetFixture.h"

#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/SharedConnections.h"
#include "schema/AccountSetBuilder.h"
#include "tests/support/ServerRole.h"
#include "tests/support/UniqueName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace testing_support {

namespace {

// The template is named after the schema it was built from, so that a server kept between
// builds never hands the tests a set made by older scripts or functions.
QString templateDatabase()
{
    static const QString name = []() -> QString {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QDirIterator files(QStringLiteral(":/schema"), QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths << files.next();
        paths.sort();
        for (const QString& path : paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            digest.addData(path.toUtf8());
            digest.addData(file.readAll());
        }
        return QStringLiteral("pelvan_template_") + QString::fromLatin1(digest.result().toHex().left(16));
    }();
    return name;
}

QString serverUri()
{
    return QString::fromUtf8(qgetenv("PELVAN_TEST_SERVER"));
}

// The connection to the server's "postgres" database that makes and drops the tests' ones.
db::Connection& serverAdmin()
{
    static db::ConnectionPtr admin;
    if (!admin) {
        QString error;
        admin = db::Connection::open(serverUri(), &error);
        if (!admin)
            throw std::runtime_error(error.toStdString());
    }
    return *admin;
}

// Builds the owner role and this build's template database once for every test program of
// the run; they take turns.
void ensureTemplateDatabase()
{
    static bool ready = false;
    if (ready)
        return;
    db::Connection& admin = serverAdmin();
    // Read as a query: a statement run alone as a write would wait for the writers of the
    // "postgres" database, one of which may be waiting for this lock.
    admin.scalar(QStringLiteral("SELECT pg_advisory_lock(424242)"));
    QString error;
    bool built = true;
    if (!admin.scalar(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {ownerRole()}).isValid())
        admin.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB NOSUPERUSER").arg(ownerRole()));
    // The administrator's step the owner's log-in requires.
    admin.executeScript(QStringLiteral("GRANT pg_signal_backend, pg_read_all_stats TO %1").arg(ownerRole()));
    if (!admin.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {templateDatabase()}).isValid()) {
        admin.executeScript(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(templateDatabase(), ownerRole()));
        built = schema::buildAccountSet(db::SetName::withRole(db::SetName::withDatabase(serverUri(), templateDatabase()), ownerRole()),
                                        &error);
        if (!built)
            admin.executeScript(QStringLiteral("DROP DATABASE %1").arg(templateDatabase()));
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(424242)"));
    if (!built)
        throw std::runtime_error("building the template database failed: " + error.toStdString());
    ready = true;
}

} // namespace

QString ownerRole()
{
    return QStringLiteral("pelvan_owner");
}

db::Connection& serverAdministrator()
{
    return serverAdmin();
}

QString newServerSet(QString* database)
{
    ensureTemplateDatabase();
    *database = uniqueName(QStringLiteral("t"));
    serverAdmin().executeScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER %3 STRATEGY FILE_COPY")
                                    .arg(*database, templateDatabase(), ownerRole()));
    return db::SetName::withRole(db::SetName::withDatabase(serverUri(), *database), ownerRole());
}

void dropServerSet(const QString& database)
{
    serverAdmin().executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}

bool AccountSetFixture::onServer()
{
    return !serverUri().isEmpty();
}

QString builtTemplatePath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString candidate = dir.filePath(QStringLiteral("template.qv"));
        QString error;
        if (!schema::buildAccountSet(candidate, &error))
            ADD_FAILURE() << "building the account set failed: " << error.toStdString();
        path = candidate;
    }
    return path;
}

namespace {

// A writable copy of the built set at the path given.
QString copiedTemplate(const QString& path)
{
    if (!QFile::copy(builtTemplatePath(), path))
        throw std::runtime_error("copying the built account set failed: " + path.toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

void AccountSetFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_path = onServer() ? newServerSet(&m_database) : copiedTemplate(m_dir.filePath(QStringLiteral("账套.qv")));
    m_configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    ui::installPrompts(&prompts);
}

void AccountSetFixture::TearDown()
{
    m_db.reset();
    // The program keeps its server connections for the session; the session ends here.
    db::SharedConnections::closeAll();
    if (!m_database.isEmpty())
        dropServerSet(m_database);
    for (const QString& database : std::as_const(m_moreDatabases))
        dropServerSet(database);
    ui::installPrompts(nullptr);
    qputenv("XDG_CONFIG_HOME", m_configHome);
    EXPECT_TRUE(prompts.unexpected().isEmpty()) << prompts.unexpected().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompts.pending(), 0) << "answers queued but never asked for";
}

db::Connection& AccountSetFixture::db()
{
    if (!m_db) {
        QString error;
        m_db = db::Connection::open(m_path, &error);
        if (!m_db)
            throw std::runtime_error(error.toStdString());
    }
    return *m_db;
}

db::ConnectionPtr AccountSetFixture::openAnother() const
{
    return db::Connection::open(m_path);
}

db::ConnectionPtr AccountSetFixture::openFreshSet(const QString& fileName)
{
    if (!onServer())
        return db::Connection::open(copiedTemplate(m_dir.filePath(fileName)));
    QString database;
    const QString name = newServerSet(&database);
    m_moreDatabases << database;
    return db::Connection::open(name);
}

} // namespace testing_support
