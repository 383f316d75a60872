#include "platform/db/SetMark.h"

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QRandomGenerator>

namespace db::SetMark {

namespace {

// A state of the program's own, outside the server's classes.
constexpr char kRefusalState[] = "PVM01";
const QString kTable = QStringLiteral("tblSetMark");

} // namespace

Carried read(Connection& set)
{
    if (set.isServer())
        return carriedBy(set.query(serverRead()));
    if (!set.tableExists(kTable))
        return {};
    return {set.scalar(QStringLiteral("SELECT coalesce(max(fmark), 0) FROM tblSetMark")).toLongLong(), 0};
}

QString serverRead()
{
    // The table is read only where it is, through a query of its own that the server plans
    // only then: naming a missing table would fail the read, and the exchange it goes in.
    return QStringLiteral(
        "SELECT CASE WHEN t.oid IS NULL THEN 0 ELSE (xpath('/row/m/text()', query_to_xml("
        "'SELECT coalesce(max(fmark), 0) AS m FROM tblsetmark', false, true, '')))[1]::text::bigint END, "
        "coalesce(t.oid::bigint, 0) FROM (SELECT to_regclass('tblsetmark')::oid AS oid) AS t");
}

Carried carriedBy(const Recordset& answer)
{
    const QVariantList row = answer.rows().value(0);
    return {row.value(0).toLongLong(), row.value(1).toLongLong()};
}

void addTable(Connection& set)
{
    set.executeScript(QStringLiteral("CREATE TABLE tblSetMark (fmark BIGINT NOT NULL)"));
    // Every role that works in the set reads it.
    if (set.isServer())
        set.executeScript(QStringLiteral("GRANT SELECT ON tblSetMark TO PUBLIC"));
}

void change(Connection& set)
{
    Transaction tx(set);
    if (!set.tableExists(kTable)) {
        try {
            addTable(set);
        } catch (const DbError& e) {
            throw DbError(e.kind() == DbError::Kind::Denied
                              ? QStringLiteral("此账套是较早的版本建立的，还没有整理压缩、恢复和结转所需的标记表，而您的数据库用户不能建立它。"
                                               "请账套数据库的所有者先登录此账套一次（登录时会补上它），然后再试。\n")
                                    + e.message()
                              : e.message());
        }
    }
    const qint64 before = read(set).mark;
    qint64 mark = 0;
    while (mark == 0 || mark == before)
        mark = qint64(QRandomGenerator::system()->generate64() >> 1);
    set.execute(QStringLiteral("DELETE FROM tblSetMark"));
    set.execute(QStringLiteral("INSERT INTO tblSetMark (fmark) VALUES (?)"), {mark});
    tx.commit();
}

bool stillCarries(const Carried& now, const Carried& claimed)
{
    return now.mark == claimed.mark && (claimed.table == 0 || now.table == claimed.table);
}

QByteArray check(const Carried& claimed)
{
    // The table is read only where it is: in a set made before it, the mark is 0. The same
    // comparison as stillCarries().
    const QByteArray table = QByteArray::number(claimed.table);
    return "DO $$DECLARE m bigint := 0; t bigint := coalesce(to_regclass('tblsetmark')::oid::bigint, 0); BEGIN "
           "IF t <> 0 THEN SELECT coalesce(max(fmark), 0) INTO m FROM tblsetmark; END IF; "
           "IF m <> " + QByteArray::number(claimed.mark) + " OR (" + table + " <> 0 AND t <> " + table + ") THEN "
           "RAISE EXCEPTION USING ERRCODE = '" + kRefusalState + "', "
           "MESSAGE = 'the account set was replaced or rewritten after this program claimed it'; END IF; END $$";
}

bool isRefusal(const QByteArray& state)
{
    return state == kRefusalState;
}

QString replacedText()
{
    return QStringLiteral("本程序登录此账套之后，另一个程序恢复、整理压缩或结转了此账套，"
                          "或者数据库管理员用服务器的工具替换了它的数据表。本次登录不能再使用此账套，请重新登录。");
}

DbError refusal(bool writing)
{
    // A refused read ends the work that asked, which offers the log-in itself.
    if (writing)
        AccountSetLock::tellLost();
    return DbError(DbError::Kind::SessionLost,
                   (writing ? QStringLiteral("这次的操作没有保存：") : QStringLiteral("这次的操作没有完成：")) + replacedText());
}

} // namespace db::SetMark
