/*
 * Uses PostgreSQL's synchronous replication to hold a commit that is already made: with a standby
 * named that does not exist, the committing session waits for its confirmation. loseAnswerOf runs
 * the write on the caller's thread while a second thread waits for the hold and halts the server.
 */
#include "tests/support/HeldCommits.h"

#include "tests/support/OwnServer.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace testing_support {

HeldCommits::HeldCommits(OwnServer& server, const QString& database) : m_server(server)
{
    m_server.administer(QStringLiteral("ALTER DATABASE %1 SET synchronous_commit = on").arg(database));
    m_server.administer(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"));
    m_server.halt();
    m_server.resume();
}

void HeldCommits::awaitHeld()
{
    // Tries 6000 times, 10 ms apart, so for about a minute. The statistics snapshot is cleared
    // each time because it otherwise stays the same within a transaction.
    m_server.administer(QStringLiteral(
        "DO 'BEGIN FOR attempt IN 1..6000 LOOP PERFORM pg_stat_clear_snapshot(); "
        "IF EXISTS (SELECT FROM pg_stat_activity WHERE wait_event = ''SyncRep'') THEN RETURN; END IF; "
        "PERFORM pg_sleep(0.01); END LOOP; RAISE EXCEPTION ''no commit waited for the disk''; END'"));
}

void HeldCommits::forget()
{
    m_server.administer(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
}

std::string HeldCommits::loseAnswerOf(const std::function<void()>& write, int backAfterMs)
{
    std::string failure;
    std::thread back;
    std::thread fault([&] {
        try {
            awaitHeld();
            // Must come before the halt, while the server still takes commands; otherwise commits
            // would be held again after the restart.
            forget();
            m_server.halt();
            back = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(backAfterMs));
                m_server.resume();
            });
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    write();
    // Joined first, because this thread sets both back and failure.
    fault.join();
    if (back.joinable())
        back.join();
    return failure;
}

} // namespace testing_support
