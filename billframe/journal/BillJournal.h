#pragma once

#include "billframe/journal/JournalData.h"
#include "billframe/journal/JournalSetup.h"
#include "billframe/journal/SqlWhere.h"

#include <QStringList>

namespace db { class Connection; }

// Lists the lines of one bill kind's view that match a condition, with the kind's journal
// columns and the totals of its summed columns.
class BillJournal {
public:
    static constexpr int RowCap = 20000;

    BillJournal(db::Connection& connection, int kind, const QString& view);
    // With the setup the query dialog read already.
    BillJournal(db::Connection& connection, const QString& view, const JournalSetup& setup);

    QStringList viewColumns() const { return m_setup.viewColumns; }
    // At most RowCap lines; `extraWhere` is a code-owned condition of the calling module that
    // begins with " AND ", or empty.
    JournalData load(const SqlWhere& where, const QString& extraWhere = QString()) const;

private:
    db::Connection& m_connection;
    QString m_view;
    JournalSetup m_setup;
};
