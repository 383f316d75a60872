/*
 * Chooses between two ways of writing a set and carries each out. One runs the caller's SQL in a
 * transaction, the other sends the prepared function calls; each ignores what the caller supplied
 * for the other.
 */
#include "common/SetWrites.h"

#include "common/FunctionCall.h"
#include "platform/db/server/OperatorProof.h"

namespace {

// A file set, or a server set no operator logged in to.
class ProgramSqlWrites final : public SetWrites {
public:
    void send(db::Connection& c, const Write& write) const override
    {
        // If programSql() throws, commit() is not reached and the exception goes on to the caller.
        db::Transaction transaction(c, write.writing);
        write.programSql();
        transaction.commit();
    }

    void run(const std::function<void()>& programSql, const std::function<void()>&) const override { programSql(); }
};

// A server set the program logged in to as an operator.
class FunctionWrites final : public SetWrites {
public:
    void send(db::Connection& c, const Write& write) const override
    {
        const QList<db::Recordset> answers = FunctionCall::runAll(c, write.calls, write.writing);
        // Lost answers matter only to a caller that waits for them; without `answered` an empty
        // list passes as success.
        if (write.answered)
            write.answered(FunctionCall::needed(answers));
    }

    void run(const std::function<void()>&, const std::function<void()>& functions) const override { functions(); }
};

} // namespace

const SetWrites& SetWrites::of(const db::Connection& c, Caller caller)
{
    static const ProgramSqlWrites programSql;
    static const FunctionWrites functions;
    if (db::OperatorProof::throughFunctions(c) || (caller == Caller::OperatorOrOwner && c.isServer()))
        return functions;
    return programSql;
}
