#include "modules/report/PrintMargins.h"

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
    db::Transaction tx(connection);
    connection.execute(QStringLiteral("DELETE FROM tblPrintInfo WHERE ftypeid = ?"), {printId});
    connection.execute(QStringLiteral("INSERT INTO tblPrintInfo (ftypeid, fleft, fright, ftop, fbottom, fOrientation) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {printId, settings.left, settings.right, settings.top, settings.bottom, settings.orientation});
    tx.commit();
}

} // namespace printmargins
