#include "billframe/journal/JournalSetup.h"

#include "billframe/journal/JournalLayout.h"
#include "platform/db/Connection.h"

JournalSetup JournalSetup::read(db::Connection& connection, int kind, const QString& view)
{
    const QList<db::Recordset> read =
        connection.queryAll({QueryField::statement(kind), connection.columnsRead(view), JournalLayout::statement(kind)});
    JournalSetup setup;
    setup.fields = QueryField::fromRows(read.at(0));
    for (const QVariantList& row : read.at(1).rows())
        setup.viewColumns << row.at(0).toString();
    setup.layoutRows = read.at(2);
    return setup;
}
