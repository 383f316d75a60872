#include "modules/selfreport/ReportRun.h"

#include "platform/db/server/ServerCalls.h"
#include "platform/db/SqlFunctions.h"


namespace reportrun {

namespace {

const QString kNotAQuery = QStringLiteral("自定义报表只能查询数据，不能修改账套：报表的SQL语句必须是一条返回记录的查询语句(select)，"
                                          "请修改报表的SQL语句。");
const QString kSeveral = QStringLiteral("自定义报表只能查询数据，报表的SQL语句只能是一条查询语句，请删去其余的语句。");
const QString kServerSql = QStringLiteral("本账套存放在PostgreSQL数据库服务器上，报表的SQL语句请按PostgreSQL的写法书写。");

// The rows a report may show: a few times what anyone reads or prints, and a few tens of
// megabytes of the program's memory rather than gigabytes.
constexpr qint64 kMaxRows = 100000;

bool isSqlFault(const db::DbError& e)
{
    return e.kind() == db::DbError::Kind::Failed && !e.engineText().isEmpty();
}

Shape shapeOfText(db::Connection& c, const QString& sql)
{
    const db::Connection::QueryShape checked = c.shapeOf(sql);
    Shape shape;
    if (checked.fault == db::Connection::QueryShape::Fault::NotAQuery)
        shape.refusal = kNotAQuery;
    else if (checked.fault == db::Connection::QueryShape::Fault::Several)
        shape.refusal = kSeveral;
    else if (checked.fault == db::Connection::QueryShape::Fault::CallsBeyondReading)
        shape.refusal = db::ServerCalls::refusal(checked.calls);
    else
        shape.columns = checked.columns;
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
    db::Connection::CappedRows capped = c.queryReadOnly(text, kMaxRows);
    if (capped.all > kMaxRows)
        throw db::DbError(QStringLiteral("这个报表有 %1 行，超过了自定义报表最多 %2 行的限度，没有显示。"
                                         "请缩小查询条件的范围（例如更短的日期范围、一个仓库或一类货品）后再运行；"
                                         "报表本身不带条件时，请报表的作者在SQL语句中加上条件或按类汇总。")
                              .arg(capped.all)
                              .arg(kMaxRows));
    return std::move(capped.rows);
}

QString faultText(const db::DbError& e)
{
    // Busy, read-only or damaged sets keep the account set's own advice, and the program's own
    // refusals (no words of the engine) stand as they are.
    if (!isSqlFault(e))
        return e.message();
    return QStringLiteral("报表的SQL语句有错误，请检查报表的SQL语句和查询条件!\n（数据库信息：%1）").arg(e.engineText());
}

QString trialFaultText(const db::DbError& e, const db::Connection& c)
{
    if (c.isServer() && isSqlFault(e))
        return faultText(e) + QLatin1Char('\n') + kServerSql;
    return faultText(e);
}

} // namespace reportrun
