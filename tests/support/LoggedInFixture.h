#pragma once

#include "common/Session.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/AdministratorLogIn.h"

#include <memory>

namespace testing_support {

// AccountSetFixture with the administrator's session published on the copy, so that windows
// opening the session's account set find it; the session is reset afterwards.
class LoggedInFixture : public AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        Session s;
        s.connection.filePath = setPath();
        s.gAppPath = folder();
        s.gLoginUserId = QStringLiteral("1");
        s.gLoginUserName = QStringLiteral("管理员");
        s.gUserType = 1;
        adjustSession(s);
        publishSession(s);
    }
    // What a fixture sets in the session beyond the administrator's log-in.
    virtual void adjustSession(Session&) {}
    void TearDown() override
    {
        publishSession(Session());
        AccountSetFixture::TearDown();
        m_program.reset();
    }

    // The connection the program works on as the administrator: on a file the set's own; on a
    // server one of the set's clerks' role, on which the administrator logged in through the
    // set's functions, as a clerk's program does, so that all it writes goes through them.
    db::Connection& program()
    {
        if (!onServer())
            return db();
        if (!m_program)
            m_program = std::make_unique<AdministratorLogIn>(db(), setPath());
        return m_program->connection();
    }

private:
    std::unique_ptr<AdministratorLogIn> m_program;
};

} // namespace testing_support
