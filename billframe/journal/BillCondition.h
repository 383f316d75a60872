#pragma once

#include "billframe/journal/QueryConditions.h"
#include "billframe/journal/SqlWhere.h"

#include <QHash>
#include <QStringList>

// Turns the query dialog's conditions into WHERE pieces over one bill-kind view. Column names
// must be columns of the view; every value the operator typed is bound, never pasted.
class BillCondition {
public:
    // `viewColumns`: the columns of the view the journal lists.
    explicit BillCondition(const QStringList& viewColumns);

    // " AND (...)" of the simple conditions or of the condition grid, as `advanced` says;
    // empty when the grid has no row that takes part.
    SqlWhere seek(const QueryConditions& conditions) const;
    // The bill-date range (both days included) and a containment test per filled box.
    SqlWhere simple(const QueryConditions& conditions) const;
    // The rows that name a field and an operator, joined by their conjunctions without
    // brackets, so AND binds before OR.
    SqlWhere grid(const QList<QueryConditions::Row>& rows) const;
    // The period, check, cancel and direction lists; `today` anchors the period.
    static SqlWhere states(const QueryConditions& conditions, const QDate& today);
    // seek() followed by states().
    SqlWhere where(const QueryConditions& conditions, const QDate& today) const;

private:
    QString column(const QString& name) const;
    std::optional<SqlWhere> rowTest(const QueryConditions::Row& row) const;

    QHash<QString, QString> m_columns;   // lower-case name -> quoted name of the view
};
