/*
 * Gathers what a bill query needs, namely fields, view columns, list setup and optional saved
 * widths, through one combined call. Answers are matched to reads by position.
 */
#include "billframe/journal/JournalSetup.h"

#include "billframe/journal/JournalLayout.h"
#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/listwindow/GridWidths.h"
#include "platform/db/Connection.h"

JournalSetup JournalSetup::read(db::Connection& connection, int kind, const QString& view, const QString& widthKey)
{
    QList<db::Connection::Statement> reads{QueryField::statement(kind), connection.columnsRead(view), JournalLayout::statement(kind)};
    // Added last, so the fixed indexes 0 to 2 hold with or without a width key.
    if (!widthKey.isEmpty())
        reads << gridwidths::reading(widthKey, 1);
    const QList<db::Recordset> read = connection.queryAll(reads);
    JournalSetup setup;
    const BillKind* billKind = billkinds::find(kind);
    // Hidden only if the user may not see costs and the kind works them out; an unknown kind hides
    // nothing.
    setup.costHidden = !session().seesCost() && billKind && billKind->costWorkedOut();
    for (const QueryField& field : QueryField::fromRows(read.at(0)))
        if (!setup.costHidden || !billkinds::isCostField(field.column))
            setup.fields << field;
    for (const QVariantList& row : read.at(1).rows())
        setup.viewColumns << row.at(0).toString();
    // Kept unfiltered; cost columns drop out when the journal builds its layout.
    setup.layoutRows = read.at(2);
    if (!widthKey.isEmpty())
        setup.widths = read.at(3);
    return setup;
}
