#pragma once

#include "tests/support/AccountSetFixture.h"
#include "tests/support/BookTwins.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/FileTwin.h"

#include <memory>

namespace testing_support {

// A server set with its clerk operator, whose role may only read the tables `readOnly` names,
// and a file twin of the set: for the tests of what the program writes through the set's
// functions, compared with what the same work writes in a file. Skipped where the run keeps
// its sets in files.
class ClerkTwinFixture : public AccountSetFixture {
protected:
    explicit ClerkTwinFixture(QStringList readOnly) : m_readOnly(std::move(readOnly)) {}

    void SetUp() override
    {
        AccountSetFixture::SetUp();
        if (!onServer())
            GTEST_SKIP() << "a server set's functions";
        clerk = std::make_unique<ClerkOperator>(db(), setPath());
        clerk->mayOnlyRead(m_readOnly);
        asClerk = clerk->connection();
        file = fileTwin(folder());
    }

    // The rows of `tables` that only one of the server set and the file twin holds.
    QStringList differences(const QStringList& tables) { return twinDifferences(db(), *file, tables); }

    std::unique_ptr<ClerkOperator> clerk;
    db::ConnectionPtr asClerk;
    db::ConnectionPtr file;

private:
    QStringList m_readOnly;
};

} // namespace testing_support
