#include "platform/db/SetMark.h"

#include "platform/db/AccountSetLock.h"
#include "platform/db/Connection.h"

#include <QRandomGenerator>

namespace db::SetMark {

namespace {

// A state of the program's own, outside the server's classes.
constexpr char kRefusalState[] = "PVM01";
const QString kTable = QStringLiteral("tblSetMark");

} // namespace

qint64 read(Connection& set)
{
    if (!set.tableExists(kTable))
        return 0;
    return set.scalar(QStringLiteral("SELECT coalesce(max(fmark), 0) FROM tblSetMark")).toLongLong();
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
    const qint64 before = read(set);
    qint64 mark = 0;
    while (mark == 0 || mark == before)
        mark = qint64(QRandomGenerator::system()->generate64() >> 1);
    set.execute(QStringLiteral("DELETE FROM tblSetMark"));
    set.execute(QStringLiteral("INSERT INTO tblSetMark (fmark) VALUES (?)"), {mark});
    tx.commit();
}

QByteArray check(qint64 mark)
{
    // The table is read only where it is: in a set made before it, the mark is 0.
    return "DO $$DECLARE m bigint := 0; BEGIN "
           "IF to_regclass('tblsetmark') IS NOT NULL THEN SELECT coalesce(max(fmark), 0) INTO m FROM tblsetmark; END IF; "
           "IF m <> " + QByteArray::number(mark) + " THEN RAISE EXCEPTION USING ERRCODE = '" + kRefusalState + "', "
           "MESSAGE = 'the account set was replaced or rewritten after this program claimed it'; END IF; END $$";
}

bool isRefusal(const QByteArray& state)
{
    return state == kRefusalState;
}

DbError refusal(const QString& engineText, const QString& sql)
{
    AccountSetLock::tellLost();
    // The server's first line; the rest only names the check's own block.
    return DbError(DbError::Kind::SessionLost, 0, engineText.section(QLatin1Char('\n'), 0, 0), sql);
}

} // namespace db::SetMark
