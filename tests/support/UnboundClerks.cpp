/*
 * Disables one event trigger in the set's database while the object lives, over a single
 * administrator connection kept for both switches.
 */
#include "tests/support/UnboundClerks.h"

#include "platform/db/SetName.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace testing_support {

UnboundClerks::UnboundClerks(const QString& set)
{
    QString error;
    m_administrator = db::Connection::open(db::SetName::withRole(set, QStringLiteral("postgres")), &error);
    if (!m_administrator)
        throw std::runtime_error(error.toStdString());
    setTrigger("DISABLE");
}

UnboundClerks::~UnboundClerks()
{
    try {
        // Must not throw out of the destructor, so a failure becomes a failed test.
        setTrigger("ENABLE");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the clerks' bound was not set back: " << e.what();
    }
}

void UnboundClerks::setTrigger(const char* state)
{
    // The switch holds for the whole database, other sessions included.
    m_administrator->executeScript(QStringLiteral("ALTER EVENT TRIGGER pelvan_bound_clerks %1").arg(QLatin1String(state)));
}

} // namespace testing_support
