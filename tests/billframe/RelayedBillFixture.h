#pragma once

#include "tests/billframe/BillFixture.h"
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
    }

    std::unique_ptr<testing_support::RelayedClerk> clerk;
};
