#pragma once

#include <QString>
#include <functional>
#include <string>

namespace testing_support {

class OwnServer;

// Holds back the answers to the commits of a server of the test's own after the server has
// made them: from the server's next start on, a commit that waits for the disk (as the
// program's last step of a write does) waits as well for a standby server that never comes,
// until the test lets it go, stops the server or ends the session.
class HeldCommits {
public:
    // Holds the commits in `database` from now on; restarts the server.
    HeldCommits(OwnServer& server, const QString& database);

    // Returns once a session is held in such a wait; throws when none comes.
    void awaitHeld();
    // The standby is no longer waited for once the server reads its settings again (or restarts).
    void forget();
    // Runs `write` on this thread; once its commit is held, forgets the standby and stops the
    // server, which comes back `backAfterMs` later: the write's answer is lost after its commit.
    // Returns what went wrong on the server's side; empty when nothing did.
    std::string loseAnswerOf(const std::function<void()>& write, int backAfterMs);

private:
    OwnServer& m_server;
};

} // namespace testing_support
