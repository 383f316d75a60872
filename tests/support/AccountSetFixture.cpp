#include "tests/support/AccountSetFixture.h"

#include "schema/AccountSetBuilder.h"

#include <QFile>

namespace testing_support {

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

void AccountSetFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("账套.qv"));
    ASSERT_TRUE(QFile::copy(builtTemplatePath(), m_path));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    ui::installPrompts(&prompts);
}

void AccountSetFixture::TearDown()
{
    m_db.reset();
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

} // namespace testing_support
