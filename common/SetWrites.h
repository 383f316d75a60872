#pragma once

#include "platform/db/Connection.h"

#include <QList>

#include <functional>

// How the program writes an account set. A file set, and a server set no operator logged in to
// (a tool, the making of a set), are written with the program's SQL; a server set the program
// logged in to is written through the set's functions (api), the only writes its clerks' role
// may make. Which of the two a set takes is settled when the operator logs in (OperatorProof)
// and holds for every session with it: windows, stores and modules give each write both ways
// and let the set's writes send the one it takes, never asking which engine keeps the set.
class SetWrites {
public:
    // Who the set's functions take the work from: the operator the program logged in as, or,
    // for work whose program SQL would cost an exchange a row (an import), the owner of a server
    // set's database too, with no operator logged in.
    enum class Caller { Operator, OperatorOrOwner };
    // The writes of the set `c` is a connection to.
    static const SetWrites& of(const db::Connection& c, Caller caller = Caller::Operator);
    virtual ~SetWrites() = default;

    // One write, both ways.
    struct Write {
        // The program's SQL, run in a transaction the write opens (a savepoint inside the
        // caller's).
        std::function<void()> programSql;
        // The calls of the set's functions, sent in one exchange with the commit.
        QList<db::Connection::Statement> calls;
        // What the functions answered (an id they gave, say); the program's SQL keeps what it
        // gives itself.
        std::function<void(const QList<db::Recordset>&)> answered = {};
        db::Connection::Writing writing = db::Connection::Writing::Alone;
    };
    // Sends `write` to the set of `c` the way the set takes it. Throws db::DbError; a function's
    // refusal comes as Denied, with its words, and work the server kept whose answer was lost
    // and is waited for (answered) says so.
    virtual void send(db::Connection& c, const Write& write) const = 0;

    // Work that is more than one write either way (a bill's save, a period's close, an import):
    // the set runs the way it takes.
    virtual void run(const std::function<void()>& programSql, const std::function<void()>& functions) const = 0;
    // The same for work that answers (run<Answer>), giving back what the way taken answers.
    template <class Answer>
    Answer run(const std::function<Answer()>& programSql, const std::function<Answer()>& functions) const
    {
        Answer answer{};
        run([&] { answer = programSql(); }, [&] { answer = functions(); });
        return answer;
    }
};
