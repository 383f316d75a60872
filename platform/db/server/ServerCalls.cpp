#include "platform/db/server/ServerCalls.h"

#include <QRegularExpression>
#include <QSet>

namespace db::ServerCalls {

namespace {

constexpr const char* kView = "pelvan_report_calls";

// A function the server only calls for a value that changes from call to call.
constexpr const char* kChangingValues = "{random,random_normal,clock_timestamp,timeofday,gen_random_uuid}";

// The query tree names a function in a field ending so (funcid, aggfnoid, winfnoid,
// opfuncid, startInRangeFunc, ...) and an operator in opno, eqop and sortop, or in a list
// (opnos). Strings in the tree have their blanks escaped, so no name or text of the
// statement can read as a field.
struct Called {
    QSet<qint64> functions;
    QSet<qint64> operators;
};

Called calledIn(const QByteArray& tree)
{
    static const QRegularExpression function(QStringLiteral(":[A-Za-z]*(?:funcid|fnoid|Func) (\\d+)"));
    static const QRegularExpression op(QStringLiteral(":(?:[A-Za-z]*opno|eqop|sortop) (\\d+)"));
    static const QRegularExpression opList(QStringLiteral(":opnos \\(o ([0-9 ]+)\\)"));
    const QString text = QString::fromLatin1(tree);
    Called called;
    for (const QRegularExpressionMatch& m : function.globalMatch(text))
        called.functions.insert(m.captured(1).toLongLong());
    for (const QRegularExpressionMatch& m : op.globalMatch(text))
        called.operators.insert(m.captured(1).toLongLong());
    for (const QRegularExpressionMatch& m : opList.globalMatch(text))
        for (const QString& number : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            called.operators.insert(number.toLongLong());
    called.functions.remove(0);
    called.operators.remove(0);
    return called;
}

QByteArray arrayOf(const QSet<qint64>& numbers)
{
    QByteArrayList texts;
    for (const qint64 n : numbers)
        texts << QByteArray::number(n);
    return '{' + texts.join(',') + '}';
}

// The functions behind the operators and aggregates count as called too.
const QByteArray kBeyondReading = QByteArrayLiteral(
    "WITH called AS (SELECT unnest($1::oid[]) AS f"
    " UNION SELECT oprcode::oid FROM pg_operator WHERE oid = ANY ($2::oid[])),"
    " parts AS (SELECT f FROM called"
    " UNION SELECT unnest(ARRAY[a.aggtransfn::oid, a.aggfinalfn::oid, a.aggcombinefn::oid, a.aggserialfn::oid,"
    " a.aggdeserialfn::oid, a.aggmtransfn::oid, a.aggminvtransfn::oid, a.aggmfinalfn::oid])"
    " FROM pg_aggregate AS a JOIN called ON a.aggfnoid::oid = called.f)"
    " SELECT DISTINCT p.proname FROM parts JOIN pg_proc AS p ON p.oid = parts.f"
    " WHERE p.provolatile = 'v'"
    " AND NOT (p.pronamespace = 'pg_catalog'::regnamespace AND p.proname = ANY ($3::name[]))"
    " ORDER BY 1");

} // namespace

QStringList beyondReading(const QByteArray& statement, bool inTransaction, const ServerTree::Ask& ask)
{
    // The statement stands alone inside the brackets: a text that runs as one query is read
    // whole as the view's subquery, a trailing comment included.
    const QByteArray view = QByteArrayLiteral("CREATE TEMP VIEW ") + kView + " AS SELECT 1 FROM (\n" + statement + "\n) AS q";
    const QByteArray tree = QByteArrayLiteral("SELECT ev_action FROM pg_rewrite WHERE ev_class = 'pg_temp.") + kView
        + "'::regclass";
    const Called called = calledIn(ServerTree::keptFor(view, tree, inTransaction, ask));
    QStringList names;
    for (const QByteArray& name : ask(kBeyondReading, {arrayOf(called.functions), arrayOf(called.operators), kChangingValues}))
        names << QString::fromUtf8(name);
    return names;
}

QString refusal(const QStringList& names)
{
    return QStringLiteral("自定义报表只能查询数据：报表的SQL语句调用了函数 %1。这类函数不只是读取数据（可能结束其他程序与服务器的连接、"
                          "占用账套的锁、读取服务器上的文件或改动服务器的设置），报表中不能使用。请从报表的SQL语句中删去这些调用后再运行。")
        .arg(names.join(QStringLiteral("、")));
}

} // namespace db::ServerCalls
