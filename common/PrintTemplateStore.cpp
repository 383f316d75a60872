#include "common/PrintTemplateStore.h"

#include "common/SetWrites.h"
#include "platform/db/Connection.h"

namespace PrintTemplateStore {

namespace {

struct TableDef {
    QString name;
    QString key;
    QString label;   // the name column besides fFileName
};

TableDef def(Table table)
{
    if (table == Table::Bill)
        return {QStringLiteral("tblBillPrint"), QStringLiteral("ftypeid"), QStringLiteral("fViewName")};
    return {QStringLiteral("tblReportPrint"), QStringLiteral("finterid"), QStringLiteral("fReportName")};
}

} // namespace

std::optional<QByteArray> storedContent(db::Connection& connection, Table table, int id)
{
    const TableDef t = def(table);
    const QByteArray bytes = connection
                                 .scalar(QStringLiteral("SELECT fcontent FROM %1 WHERE %2 = ?").arg(t.name, t.key), {id})
                                 .toByteArray();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

void saveContent(db::Connection& connection, Table table, int id, const QByteArray& content)
{
    const TableDef t = def(table);
    const auto programSql = [&] {
        // Updating in place keeps the names the row carries; only a missing row needs an insert.
        const int changed = connection.execute(
            QStringLiteral("UPDATE %1 SET fcontent = ? WHERE %2 = ?").arg(t.name, t.key), {content, id});
        if (changed == 0)
            connection.execute(QStringLiteral("INSERT INTO %1 (%2, fFileName, %3, fcontent) VALUES (?, '', '', ?)")
                                   .arg(t.name, t.key, t.label),
                               {id, content});
    };
    // A report's template is any operator's on a server set too; a bill's is the owner's.
    if (table == Table::Bill) {
        db::Transaction tx(connection);
        programSql();
        tx.commit();
        return;
    }
    SetWrites::of(connection).send(connection, {programSql, {{QStringLiteral("SELECT api.store_report_template(?, ?)"), {id, content}}}});
}

} // namespace PrintTemplateStore
