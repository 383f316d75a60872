/*
 * Reads the lists open to setup and the fields a list type offers, both keyed by a list type id.
 * Database errors pass through to the caller.
 */
#include "modules/setup/SetupLists.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "platform/db/Connection.h"

namespace setuplists {

QList<SetupListEntry> read(db::Connection& connection, SetupListSource source)
{
    const bool classes = source == SetupListSource::ItemClasses;
    // Both queries bind one offset, so the rows share a shape: class 12 comes back as 6012, while
    // bill kinds add 0 and keep their id.
    const db::Recordset rs = connection.query(
        classes ? QStringLiteral("SELECT fitemclassid + ?, fViewName, fItemName FROM tblItemClass"
                                 " WHERE fitemtype = '0' ORDER BY fitemclassid")
                : QStringLiteral("SELECT fTypeId + ?, fView, fBillName FROM tblFindInfo ORDER BY fTypeId"),
        {classes ? ClassTypeOffset : 0});
    QList<SetupListEntry> out;
    for (const QVariantList& row : rs.rows()) {
        // The kinds the set keeps only with all its kinds on are set up only then.
        if (!classes && !billkinds::offered(row.at(0).toInt(), session().allKinds()))
            continue;
        out.append({row.at(0).toInt(), row.at(1).toString(), row.at(2).toString()});
    }
    return out;
}

QList<FieldDescription> viewFields(db::Connection& connection, int typeId)
{
    const db::Recordset rs = connection.query(
        QStringLiteral("SELECT fFieldName, fFieldDesc FROM tblViewDesc WHERE ftypeid = ? ORDER BY fFieldDesc"), {typeId});
    QList<FieldDescription> out;
    for (const QVariantList& row : rs.rows()) {
        QString caption = row.at(1).toString();
        // Full-width and plain colons are removed anywhere in the caption, after the database has
        // sorted by the text that still had them.
        caption.remove(QStringLiteral("：")).remove(QLatin1Char(':'));
        out.append({row.at(0).toString(), caption});
    }
    return out;
}

} // namespace setuplists
