/*
 * Reads and replaces the page settings kept per print id in tblPrintInfo. Reading an id without a
 * row gives the defaults of PageSettings; saving puts one new row in place of whatever the id had.
 */
#include "modules/report/PrintMargins.h"

#include "common/SetWrites.h"
#include "platform/db/Connection.h"

namespace printmargins {

PageSettings getMargin(db::Connection& connection, int printId)
{
    PageSettings settings;
    connection.forEachRow(QStringLiteral("SELECT fleft, fright, ftop, fbottom, fOrientation FROM tblPrintInfo WHERE ftypeid = ?"),
                          {printId}, [&settings](const db::RowView& row) {
                              settings = {int(row.integer(0)), int(row.integer(1)), int(row.integer(2)),
                                          int(row.integer(3)), int(row.integer(4))};
                          });
    return settings;
}

void saveSetupInfo(db::Connection& connection, int printId, const PageSettings& settings)
{
    // The INSERT and the api function share this list, so its order must fit both.
    const QVariantList values{printId, settings.left, settings.right, settings.top, settings.bottom, settings.orientation};
    const auto programSql = [&] {
        connection.execute(QStringLiteral("DELETE FROM tblPrintInfo WHERE ftypeid = ?"), {printId});
        connection.execute(QStringLiteral("INSERT INTO tblPrintInfo (ftypeid, fleft, fright, ftop, fbottom, fOrientation) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           values);
    };
    // programSql captures locals by reference, so it must run before this function returns.
    SetWrites::of(connection).send(connection, {programSql, {{QStringLiteral("SELECT api.store_print_margins(?, ?, ?, ?, ?, ?)"), values}}});
}

} // namespace printmargins
