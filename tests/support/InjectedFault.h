#pragma once

#include "platform/db/Connection.h"

namespace testing_support {

// Makes every write of `event` ("INSERT", "UPDATE" or "DELETE") to `table` fail with
// `message` while it lasts, or only those rows for which `when` holds (an SQL condition over
// NEW or OLD, written alike for both engines). The fault goes when the object does.
class InjectedFault {
public:
    InjectedFault(db::Connection& connection, const QString& table, const QString& event,
                  const QString& when = QString(), const QString& message = QStringLiteral("injected"));
    ~InjectedFault();
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

private:
    db::Connection& m_connection;
    QString m_table;
    QString m_name;
};

} // namespace testing_support
