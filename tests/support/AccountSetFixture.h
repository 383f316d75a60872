#pragma once

#include "platform/db/Connection.h"
#include "platform/ui/ScriptedPrompts.h"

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
class AccountSetFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder the copy lives in; also usable as a program folder.
    QString folder() const { return m_dir.path(); }
    QString setPath() const { return m_path; }
    db::Connection& db();
    // A second, independent connection to the same file.
    db::ConnectionPtr openAnother() const;

    ui::ScriptedPrompts prompts;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_configHome;   // the program's own, restored after the test
    db::ConnectionPtr m_db;
};

// Path of an account set built once per test program from the schema (cached).
QString builtTemplatePath();

} // namespace testing_support
