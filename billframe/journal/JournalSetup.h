#pragma once

#include "billframe/journal/QueryField.h"
#include "platform/db/Recordset.h"

#include <QStringList>
#include <optional>

namespace db { class Connection; }

// What the query dialog and the journal of one bill kind read before any bill: the condition
// grid's fields, the view's columns, the journal's list setup rows and the widths the operator
// left on it (under `widthKey`, where one is given). Read together, so a server answers them in one exchange.
struct JournalSetup {
    QList<QueryField> fields;
    QStringList viewColumns;
    db::Recordset layoutRows;   // checked against the view when the journal is filled
    std::optional<db::Recordset> widths;   // gridwidths' rows of the journal's list, where read
    // The operator may not see the kind's costs: its unit cost and cost amount are neither
    // listed nor offered to ask by.
    bool costHidden = false;

    static JournalSetup read(db::Connection& connection, int kind, const QString& view,
                             const QString& widthKey = QString());
};
