#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace testing_support {

// The set's database as a server whose administrator has not run clerks-bounds.sql: the clerks
// may make temporary tables and other objects there, as PostgreSQL lets every role, so that a
// test can show that the set's functions hold all the same against what a clerk makes. The
// bound is back when this goes.
class UnboundClerks {
public:
    // `set` is the set's URI (any role's).
    explicit UnboundClerks(const QString& set);
    ~UnboundClerks();
    UnboundClerks(const UnboundClerks&) = delete;
    UnboundClerks& operator=(const UnboundClerks&) = delete;

private:
    void setTrigger(const char* state);

    db::ConnectionPtr m_administrator;   // the set's database as the server's administrator
};

} // namespace testing_support
