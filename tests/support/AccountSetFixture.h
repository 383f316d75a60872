#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testing_support {

// A fresh copy of the account set built from the schema, in a temporary folder of its own,
// with the scripted prompt service installed and a per-user settings folder of its own, so
// that options one test remembers never reach the next. TearDown fails the test on any
// prompt that found no answer.
//
// When the environment names a server (PELVAN_TEST_SERVER, a URI of its "postgres" database;
// the test script starts a throwaway one), the set is a fresh database there instead, copied
// from a template database built once from the schema, owned by the run's owner role (no
// superuser) and connected to as that role, and dropped when the test ends.
class AccountSetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder the copy lives in; also usable as a program folder.
    QString folder() const { return m_dir.path(); }
    // The set's name: the file's path, or the server database's URI.
    QString setPath() const { return m_path; }
    // Whether this run keeps its sets on a server.
    static bool onServer();
    db::Connection& db();
    // A second, independent connection to the same file.
    db::ConnectionPtr openAnother() const;
    // Another fresh set built from the schema, kept where this one is, removed with it.
    db::ConnectionPtr openFreshSet(const QString& fileName);

    ui::ScriptedPrompts prompts;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_configHome;   // the program's own, restored after the test
    db::ConnectionPtr m_db;
    QString m_database;        // on a server: the test's own database
    QStringList m_moreDatabases;   // on a server: the fresh sets the test opened besides
};

// Work that only a set kept in a file has (its lock file, links, journals): such a test
// stands aside when the run keeps its sets on a server.
#define PELVAN_FILE_SET_ONLY()                                                                      \
    do {                                                                                           \
        if (::testing_support::AccountSetFixture::onServer())                                      \
            GTEST_SKIP() << "works on a set kept in a file";                                       \
    } while (false)

// Path of an account set built once per test program from the schema (cached).
QString builtTemplatePath();

// On a server run the sets belong to this role, which the program connects as: it may make
// databases but is no superuser. The test support makes it once per run.
QString ownerRole();
// On a server run: a new database copied from the template database, owned by ownerRole(),
// and its URI as that role; dropped by dropServerSet().
QString newServerSet(QString* database);
void dropServerSet(const QString& database);
// The server's administrator, in its "postgres" database: only for making and dropping
// databases and roles, and for what a test does to the server behind the program's back.
db::Connection& serverAdministrator();

} // namespace testing_support
