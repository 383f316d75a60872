#pragma once

#include "common/Session.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/AdministratorLogIn.h"

#include <memory>

namespace testing_support {

// AccountSetFixture with the administrator's session published on the copy, so that windows
// opening the session's account set find it; the session is reset afterwards. On a server the
// session works on the set's clerks' role, on which the administrator logged in through the
// set's functions as a clerk's program does, so that all the program writes goes through them.
class LoggedInFixture : public AccountSetFixture {
protected:
    void SetUp() override
    {
        AccountSetFixture::SetUp();
        Session s;
        s.connection.filePath = programSet();
        s.gAppPath = folder();
        s.gLoginUserId = QStringLiteral("1");
        s.gLoginUserName = QStringLiteral("管理员");
        s.gUserType = 1;
        adjustSession(s);
        publish(s);
    }
    // What a fixture sets in the session beyond the administrator's log-in.
    virtual void adjustSession(Session&) {}
    // Whether the tests' work is the set's owner's: on a server the program then works on the
    // set as its owner, with the program's own SQL, as it does for the owner's work.
    virtual bool ownersWork() const { return false; }
    void TearDown() override
    {
        publishSession(Session());
        AccountSetFixture::TearDown();
        m_program.reset();
    }

    // Publishes `s` as the session, as a log-in would: on a server the set's parameter rows are
    // given the options the session holds, as the set's functions go by the rows where the
    // program's own SQL goes by the session.
    void publish(const Session& s);
    // Gives the set the session's default warehouse (its parameter row) as a set that keeps all
    // its kinds holds it, which publish() leaves alone: switching all kinds on builds the
    // warehouses' stock, which is the test's to build.
    void storeDefaultWarehouse();

    // The connection the program works on as the administrator: on a file the set's own; on a
    // server one of the set's clerks' role, on which the administrator logged in.
    db::Connection& program()
    {
        if (!clerksPath())
            return db();
        return logIn().connection();
    }
    // The set's name as the program knows it: the file's path, or the URI as a clerk.
    QString programSet() { return clerksPath() ? logIn().set() : setPath(); }

private:
    bool clerksPath() const { return onServer() && !ownersWork(); }
    AdministratorLogIn& logIn()
    {
        if (!m_program)
            m_program = std::make_unique<AdministratorLogIn>(db(), setPath());
        return *m_program;
    }

    std::unique_ptr<AdministratorLogIn> m_program;
};

} // namespace testing_support
