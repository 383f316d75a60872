#pragma once

#include "common/mdlMain.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/AdministratorLogIn.h"
#include "tests/support/RelayedClerk.h"

#include <memory>

// The bill fixture with the session's set reached as a clerk through a relay that counts the
// round trips; skipped on files.
class RelayedBillFixture : public BillFixture {
protected:
    void SetUp() override
    {
        BillFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "counts the exchanges with a server";
        clerk = std::make_unique<testing_support::RelayedClerk>(setPath());
        setSession([&](Session& s) { s.connection.filePath = clerk->set(); });
    }

    void TearDown() override
    {
        clerk.reset();
        BillFixture::TearDown();
        admin.reset();
    }

    // The program logs in to the set's functions on its session's connection, as a clerk's
    // program does: as the administrator, whom the set's owner gives a password.
    void logInThroughFunctions()
    {
        admin = std::make_unique<testing_support::AdministratorLogIn>(db(), setPath());
        mdlMain::DbScope opened;
        ASSERT_TRUE(opened);
        testing_support::AdministratorLogIn::logInOn(*opened);
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
    std::unique_ptr<testing_support::AdministratorLogIn> admin;
};
