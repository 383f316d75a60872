#pragma once

#include <QByteArray>

namespace db { class Connection; }

// The administrator of a generated set logged in to the set's functions on a connection of the
// set's owner, as the program's log-in does, so that the bills saved on it go through the
// functions as a clerk's program saves them. The administrator of a generated set has no
// password, which the functions let pass for the set's owner alone. While the object lives, the
// set's writes in this program take the functions; afterwards the owner writes with the
// program's SQL again, as the set's making and the owner's work do.
class GeneratedSetLogIn {
public:
    // The user the log-in is of: the set's administrator.
    static constexpr int kAdministrator = 1;

    // Throws std::runtime_error where the functions refuse the log-in.
    explicit GeneratedSetLogIn(db::Connection& c);
    ~GeneratedSetLogIn();
    GeneratedSetLogIn(const GeneratedSetLogIn&) = delete;
    GeneratedSetLogIn& operator=(const GeneratedSetLogIn&) = delete;

    // The log-in alone, kept for the rest of the program's run; with `key`, the key of the
    // administrator's password, on a connection of any role the set lets in.
    static void logIn(db::Connection& c, const QByteArray& key = QByteArray());

private:
    db::Connection& m_db;
};
