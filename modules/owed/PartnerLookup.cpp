/*
 * Finds a customer or supplier by code or id in the table of the given side. byCode and byId share
 * one query and leave database errors to the caller; typed opens the session's database itself,
 * catches those errors and tells the operator.
 */
#include "modules/owed/PartnerLookup.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"

namespace {

// `where` becomes part of the SQL text, so it must be a fixed column name as in the two callers
// below; the value is bound. Null texts are read as empty strings, and if several rows match, the
// lowest fitemid wins.
std::optional<Partner> first(db::Connection& c, owed::Side side, const QString& where, const QVariant& value)
{
    // The table name is the engine's own, never typed.
    const db::Recordset rs = c.query(QStringLiteral("SELECT fitemid, ifnull(fnumber, ''), ifnull(fname, ''), ifnull(fAddress, ''), "
                                                    "ifnull(fPhone, '') FROM %1 WHERE %2 = ? ORDER BY fitemid")
                                         .arg(owed::partnerTable(side), where),
                                     {value});
    if (rs.recordCount() == 0)
        return std::nullopt;
    const QVariantList& row = rs.row(0);
    return Partner{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                   row.at(4).toString()};
}

} // namespace

std::optional<Partner> Partner::byCode(db::Connection& c, owed::Side side, const QString& code)
{
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    return first(c, side, QStringLiteral("fnumber"), typed);
}

std::optional<Partner> Partner::byId(db::Connection& c, owed::Side side, qint64 id)
{
    return first(c, side, QStringLiteral("fitemid"), id);
}

std::optional<Partner> Partner::typed(owed::Side side, const QString& code)
{
    std::optional<Partner> found;
    {
        // The inner block ends the database scope before the warning about an unknown code is
        // shown.
        mdlMain::DbScope db;
        if (!db)
            return std::nullopt;
        try {
            found = byCode(*db, side, code);
        } catch (const db::DbError& e) {
            ui::prompts().message(e.message(), session().msgTitle, ui::Icon::Critical);
            return std::nullopt;
        }
    }
    // Reached only when the lookup itself raised no error. A blank code also ends here, since
    // byCode returns none for it without a query.
    if (!found)
        ui::prompts().message(QStringLiteral("没有代码为“%1”的%2。请输入正确的%2代码，或按 F7 从列表中选择。")
                                  .arg(code.trimmed(), owed::partnerName(side)),
                              session().msgTitle, ui::Icon::Warning);
    return found;
}
