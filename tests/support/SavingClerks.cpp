/*
 * Puts two SavingProgram processes to work on one server and breaks their sessions under them. The
 * constructor readies the set once, as its owner. The programs exist only from logInBoth until
 * leave, so interrupt, first and second need logInBoth before them.
 */
#include "tests/support/SavingClerks.h"

#include "platform/db/SetName.h"

#include <gtest/gtest.h>

namespace testing_support {

const char* SavingClerks::nameOf(Interruption interruption)
{
    return interruption == Interruption::Restart ? "restart" : "sessions ended";
}

SavingClerks::SavingClerks(OwnServer& server) : m_server(server), m_set(db::SetName::withRole(server.set(), QStringLiteral("clerk")))
{
    server.administer(QStringLiteral("CREATE ROLE clerk LOGIN"));
    QString error;
    const db::ConnectionPtr owner = db::Connection::open(server.set(), &error);
    if (!owner)
        throw std::runtime_error(error.toStdString());
    // GRANT ON ALL TABLES reaches only tables that exist when it runs, so probe is created ahead
    // of it in the script.
    owner->executeScript(QStringLiteral(
        "CREATE TABLE probe (who INTEGER); INSERT INTO tblUser (fuserid, fusername) VALUES (2, '张三');"
        "GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk; GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO clerk"));
}

void SavingClerks::logInBoth()
{
    leave();
    m_first = std::make_unique<SavingProgram>(m_set, 1);
    m_second = std::make_unique<SavingProgram>(m_set, 2);
    // A failing ASSERT returns from this function only; the calling test runs on unless it checks
    // for the failure itself.
    ASSERT_EQ(m_first->loggedIn(), "in");
    ASSERT_EQ(m_second->loggedIn(), "in");
    ASSERT_EQ(m_first->save(), "saved");
    ASSERT_EQ(m_second->save(), "saved");
}

void SavingClerks::interrupt(Interruption interruption, const std::function<void()>& meanwhile)
{
    // Stopped first, so neither program can react to the loss before `meanwhile` has run.
    m_first->stop();
    m_second->stop();
    if (interruption == Interruption::Restart) {
        m_server.halt();
        m_server.resume();
    } else {
        // The 10000 makes the server wait up to ten seconds for each session to end.
        m_server.administer(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1'")
                                .arg(db::SetName::databaseOf(m_set)));
    }
    if (meanwhile)
        meanwhile();
    m_first->resume();
    m_second->resume();
}

void SavingClerks::leave()
{
    m_first.reset();
    m_second.reset();
}

} // namespace testing_support
