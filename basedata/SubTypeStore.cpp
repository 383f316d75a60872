/*
 * Lists, saves and deletes the entries of one lookup class. Reads, updates and deletes of
 * tblSubType carry the class id, so an id belonging to another class matches nothing. Both writes
 * check their rules first and throw Refusal before anything is changed, then hand SetWrites the
 * local statements together with the matching server call.
 */
#include "basedata/SubTypeStore.h"

#include "basedata/BasicDataCalls.h"
#include "basedata/ItemUsage.h"
#include "basedata/MaxNum.h"
#include "basedata/Refusal.h"
#include "common/SetWrites.h"
#include "platform/db/LikePattern.h"

namespace basedata {

SubTypeStore::SubTypeStore(db::Connection& connection, ItemClass lookupClass)
    : m_db(connection), m_class(std::move(lookupClass))
{
}

QList<ItemRecord> SubTypeStore::entries(const QString& text)
{
    const QString pattern = db::LikePattern::containing(text.trimmed());
    // One pattern is bound twice, for code and name. The id as second sort key keeps entries with
    // equal codes in a steady order.
    db::Recordset rs = m_db.query(
        QStringLiteral("SELECT fitemid, ifnull(fnumber, '') AS fnumber, ifnull(fname, '') AS fname FROM tblSubType "
                       "WHERE fitemclassid = ? AND (fnumber LIKE ?") + db::LikePattern::escape() + QStringLiteral(" OR fname LIKE ?")
            + db::LikePattern::escape() + QStringLiteral(") ORDER BY fnumber, fitemid"),
        {m_class.id, pattern, pattern});
    QList<ItemRecord> result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ItemRecord entry;
        entry.id = rs.integer(QStringLiteral("fitemid"));
        entry.number = rs.text(QStringLiteral("fnumber"));
        entry.name = rs.text(QStringLiteral("fname"));
        result << entry;
    }
    return result;
}

qint64 SubTypeStore::save(const ItemRecord& input)
{
    const QString number = input.number.trimmed();
    const QString name = input.name.trimmed();
    if (number.isEmpty())
        throw Refusal(QStringLiteral("代码不能为空！"));
    if (name.isEmpty())
        throw Refusal(QStringLiteral("名称不能为空！"));
    // Opened before the duplicate check so that the check and the write share one transaction; a
    // Refusal thrown below leaves before the commit.
    db::Transaction transaction(m_db);
    // Case is ignored, so "a01" is refused when "A01" exists, but only within this class. Leaving
    // out the entry's own id lets it be saved again with its code unchanged.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM tblSubType WHERE fitemclassid = ? AND fnumber = ? COLLATE NOCASE "
                                   "AND fitemid <> ?"),
                    {m_class.id, number, input.id}).isValid())
        throw Refusal(QStringLiteral("代码“%1”已经存在！").arg(number));
    qint64 id = input.id;
    // Captures id by reference, so a number drawn from MaxNum inside reaches the return statement.
    // It is drawn only when these statements run.
    const auto programSql = [&] {
        if (id == 0) {
            id = MaxNum::next(m_db, QStringLiteral("tblSubType"));
            m_db.execute(QStringLiteral("INSERT INTO tblSubType (fitemid, fitemclassid, fnumber, fname) VALUES (?, ?, ?, ?)"),
                         {id, m_class.id, number, name});
        } else if (m_db.execute(QStringLiteral("UPDATE tblSubType SET fnumber = ?, fname = ? WHERE fitemid = ? "
                                               "AND fitemclassid = ?"),
                                {number, name, id, m_class.id}) == 0) {
            throw Refusal(QStringLiteral("该项目已不存在！"));
        }
    };
    // The server call is built before send runs, so a new entry goes into it with id 0; the
    // callback then takes the id from the server's answer.
    SetWrites::of(m_db).send(m_db, {programSql, {BasicDataCalls::saveLookupEntry(m_class.id, id, number, name)},
                                    [&id](const QList<db::Recordset>& answers) { id = BasicDataCalls::idOf(answers); }});
    transaction.commit();
    return id;
}

void SubTypeStore::remove(qint64 id)
{
    // Read only for the refusal message.
    const QString name = m_db.scalar(QStringLiteral("SELECT fname FROM tblSubType WHERE fitemid = ? AND fitemclassid = ?"),
                                     {id, m_class.id}).toString();
    // Must come before the delete, since other tables hold just the entry's id and would be left
    // pointing at nothing.
    const QString user = ItemUsage(m_db).usedBy(m_class, id);
    if (!user.isEmpty())
        throw Refusal(QStringLiteral("“%1”已被%2使用，不能删除！").arg(name, user));
    const auto programSql = [&] {
        m_db.execute(QStringLiteral("DELETE FROM tblSubType WHERE fitemid = ? AND fitemclassid = ?"), {id, m_class.id});
    };
    SetWrites::of(m_db).send(m_db, {programSql, {BasicDataCalls::removeLookupEntry(m_class.id, id)}});
}

} // namespace basedata
