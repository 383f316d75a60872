#include "platform/db/server/ServerTree.h"

#include "platform/db/DbError.h"

#include <QRegularExpression>

namespace db::ServerTree {

namespace {

constexpr const char* kFunction = "pelvan_report_shape";

} // namespace

QByteArray keptFor(const QByteArray& make, const QByteArray& read, bool inTransaction, const Ask& ask)
{
    const QByteArray undo = inTransaction ? QByteArrayLiteral("ROLLBACK TO SAVEPOINT pelvan_tree") : QByteArrayLiteral("ROLLBACK");
    ask(inTransaction ? QByteArrayLiteral("SAVEPOINT pelvan_tree") : QByteArrayLiteral("BEGIN READ WRITE"), {});
    QByteArrayList trees;
    try {
        ask(make, {});
        trees = ask(read, {});
    } catch (const DbError&) {
        try {
            ask(undo, {});
        } catch (const DbError&) {
            // A connection lost meanwhile has ended the transaction already.
        }
        throw;
    }
    ask(undo, {});
    if (inTransaction)
        ask(QByteArrayLiteral("RELEASE SAVEPOINT pelvan_tree"), {});
    return trees.value(0);
}

bool writes(const QByteArray& statement, bool inTransaction, const Ask& ask)
{
    // A function with a body in standard SQL keeps the body as the server parsed it and, unlike
    // a view, may hold a statement that writes. The statement stands on lines of its own, so a
    // trailing comment ends before the body does.
    const QByteArray make = QByteArrayLiteral("CREATE FUNCTION pg_temp.") + kFunction
        + "() RETURNS SETOF record LANGUAGE sql BEGIN ATOMIC\n" + statement + "\n; END";
    const QByteArray read = QByteArrayLiteral("SELECT prosqlbody FROM pg_proc WHERE oid = 'pg_temp.") + kFunction
        + "()'::regprocedure";
    // Every query of the tree, those of its WITH and subqueries too, carries its command, 1 for
    // a SELECT. Strings in the tree have their blanks escaped and constants are kept as bytes,
    // so no text of the statement can read as a field. A tree without one is taken as writing.
    static const QRegularExpression command(QStringLiteral(":commandType (\\d+)"));
    bool queries = false;
    for (const QRegularExpressionMatch& m : command.globalMatch(QString::fromLatin1(keptFor(make, read, inTransaction, ask)))) {
        if (m.captured(1) != QLatin1String("1"))
            return true;
        queries = true;
    }
    return !queries;
}

} // namespace db::ServerTree
