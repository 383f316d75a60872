#include "modules/selfreport/ReportRun.h"

#include "platform/db/SqlFunctions.h"

#include <memory>
#include <sqlite3.h>

namespace reportrun {

namespace {

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

const QString kNotAQuery = QStringLiteral("自定义报表只能查询数据，不能修改账套：报表的SQL语句必须是一条返回记录的查询语句(select)，"
                                          "请修改报表的SQL语句。");
const QString kSeveral = QStringLiteral("自定义报表只能查询数据，报表的SQL语句只能是一条查询语句，请删去其余的语句。");

[[noreturn]] void refused(sqlite3* db, const QString& sql)
{
    throw db::DbError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

// The next statement from `from`, passing over empty ones (blanks, comments, lone ";");
// none at the end of the text. `from` moves past it.
StatementPtr nextStatement(sqlite3* db, const char*& from, const char* end, const QString& sql)
{
    while (from < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, from, int(end - from), &raw, &tail) != SQLITE_OK)
            refused(db, sql);
        const bool advanced = tail > from;
        from = tail;
        if (raw)
            return StatementPtr(raw, sqlite3_finalize);
        if (!advanced)
            break;
    }
    return StatementPtr(nullptr, sqlite3_finalize);
}

// Writes stay refused on the connection while a report's statement runs on it.
class QueryOnly {
public:
    explicit QueryOnly(db::Connection& c) : m_c(c) { m_c.execute(QStringLiteral("PRAGMA query_only = 1")); }
    ~QueryOnly()
    {
        try {
            m_c.execute(QStringLiteral("PRAGMA query_only = 0"));
        } catch (const db::DbError&) {
            // The module closes the connection after the run; nothing writes on it before.
        }
    }
    QueryOnly(const QueryOnly&) = delete;
    QueryOnly& operator=(const QueryOnly&) = delete;

private:
    db::Connection& m_c;
};

Shape shapeOfText(db::Connection& c, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const char* from = text.constData();
    const char* end = from + text.size();
    const StatementPtr first = nextStatement(c.handle(), from, end, sql);
    Shape shape;
    // ATTACH, DETACH, BEGIN and setting pragmas count as read-only but return no rows.
    if (!first || !sqlite3_stmt_readonly(first.get()) || sqlite3_column_count(first.get()) == 0) {
        shape.refusal = kNotAQuery;
        return shape;
    }
    if (nextStatement(c.handle(), from, end, sql)) {
        shape.refusal = kSeveral;
        return shape;
    }
    for (int i = 0; i < sqlite3_column_count(first.get()); ++i)
        shape.columns << QString::fromUtf8(sqlite3_column_name(first.get(), i));
    return shape;
}

} // namespace

Shape shapeOf(db::Connection& c, const QString& sql)
{
    return shapeOfText(c, db::quoteIsNullCalls(sql));
}

db::Recordset run(db::Connection& c, const QString& sql)
{
    const QString text = db::quoteIsNullCalls(sql);
    const Shape shape = shapeOfText(c, text);
    if (!shape.refusal.isEmpty())
        throw db::DbError(shape.refusal);
    const QueryOnly readOnly(c);
    return c.query(text);
}

QString faultText(const db::DbError& e)
{
    // Busy, read-only or damaged files keep the account set's own advice.
    if ((e.code() & 0xff) != SQLITE_ERROR)
        return e.message();
    return QStringLiteral("报表的SQL语句有错误，请检查报表的SQL语句和查询条件!\n（数据库信息：%1）").arg(e.engineText());
}

} // namespace reportrun
