#pragma once

#include "common/Session.h"
#include "tests/support/AccountSetFixture.h"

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
    }
};

} // namespace testing_support
