#pragma once

#include "tests/support/OwnServer.h"
#include "tests/support/SavingProgram.h"

#include <functional>
#include <memory>

namespace testing_support {

// Two computers at work as clerks in the set of a server of the test's own: the role "clerk"
// has no more rights than the set's tables, and each computer saves into the set's table
// probe (who INTEGER), the first as operator 1 (管理员), the second as operator 2 (张三).
class SavingClerks {
public:
    // What ends the server's sessions while both computers stand still.
    enum class Interruption { Restart, SessionsEnded };
    static constexpr Interruption kInterruptions[] = {Interruption::Restart, Interruption::SessionsEnded};
    static const char* nameOf(Interruption interruption);

    // Makes the role, the table and the second operator in the set of `server`.
    explicit SavingClerks(OwnServer& server);
    // The set's URI as a clerk.
    QString set() const { return m_set; }

    // Both log in and save once; fails the test when one cannot.
    void logInBoth();
    SavingProgram& first() { return *m_first; }
    SavingProgram& second() { return *m_second; }
    // Both stop where they stand, `interruption` befalls their sessions and `meanwhile` runs,
    // then both go on.
    void interrupt(Interruption interruption, const std::function<void()>& meanwhile = {});
    // Both end, as a crash of each would.
    void leave();

private:
    OwnServer& m_server;
    QString m_set;
    std::unique_ptr<SavingProgram> m_first;
    std::unique_ptr<SavingProgram> m_second;
};

} // namespace testing_support
