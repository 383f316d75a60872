#pragma once

#include <QString>
#include <QStringList>

namespace testing_support {

// A log-in role of the test's own on the shared test server, without the right to make
// databases. It is let into the sets a test names, and dropped with those rights when the
// test ends.
class ServerRole {
public:
    ServerRole();
    ~ServerRole();
    ServerRole(const ServerRole&) = delete;
    ServerRole& operator=(const ServerRole&) = delete;

    QString name() const { return m_name; }
    // `uri` with this role as its database user.
    QString uriFor(const QString& uri) const;
    // Lets the role read and write every table of the set at `uri`.
    void letInto(const QString& uri);

private:
    QString m_name;
    QStringList m_sets;
};

} // namespace testing_support
