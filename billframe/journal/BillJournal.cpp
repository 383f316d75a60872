#include "billframe/journal/BillJournal.h"

#include "billframe/journal/JournalLayout.h"
#include "billframe/journal/JournalTotals.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowView.h"

#include <span>
#include <vector>

namespace {

// The columns of a row in runs of one level, each kept as one stretch of the compact rows: the
// cells of a bill's runs once for its lines.
struct ColumnRun {
    int first = 0;
    int last = 0;
    bool billLevel = false;
};

std::vector<ColumnRun> runsOf(const QList<JournalColumn>& columns)
{
    std::vector<ColumnRun> runs;
    for (int c = 0; c < columns.size(); ++c) {
        if (!runs.empty() && runs.back().billLevel == columns.at(c).billLevel)
            runs.back().last = c;
        else
            runs.push_back(ColumnRun{c, c, columns.at(c).billLevel});
    }
    return runs;
}

// The cell's text in UTF-8 after what `to` holds, a tab typed into it as a blank.
QByteArrayView appendCell(const db::RowView& row, int col, QByteArray& to)
{
    const qsizetype start = to.size();
    row.appendUtf8(col, to);
    for (qsizetype i = start; i < to.size(); ++i)
        if (to[i] == '\t')
            to[i] = ' ';
    return QByteArrayView(to).sliced(start);
}

} // namespace

BillJournal::BillJournal(db::Connection& connection, int kind, const QString& view)
    : BillJournal(connection, view, JournalSetup::read(connection, kind, view))
{
}

BillJournal::BillJournal(db::Connection& connection, const QString& view, const JournalSetup& setup)
    : m_connection(connection), m_view(view), m_setup(setup)
{
    if (m_setup.viewColumns.isEmpty())
        throw db::DbError(QStringLiteral("no such view: %1").arg(view));
}

JournalData BillJournal::load(const SqlWhere& where, const QString& extraWhere) const
{
    JournalData data;
    data.columns = JournalLayout::fromRows(m_setup.layoutRows, m_setup.viewColumns, !m_setup.costHidden);
    QStringList select;
    for (const JournalColumn& column : data.columns)
        select << db::Connection::quoteName(column.field);
    const int statusCol = int(select.size());
    select << QStringLiteral("fstatus");
    const std::vector<ColumnRun> runs = runsOf(data.columns);
    std::vector<ui::CompactRows::Repeats> repeats;
    for (const ColumnRun& run : runs)
        repeats.push_back(run.billLevel ? ui::CompactRows::Repeats::AsRowBefore : ui::CompactRows::Repeats::Never);
    data.rows = std::make_shared<ui::CompactRows>(std::move(repeats));
    JournalTotals totals(data.columns);
    std::vector<QByteArray> texts(runs.size());
    std::vector<QByteArrayView> views(runs.size());
    // One row beyond the cap tells that the list was cut. The rows are all kept, so a server
    // sends them in one answer rather than a page per exchange.
    qint64 previous = 0;
    m_connection.forEachRowAtOnce(
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + db::Connection::quoteName(m_view) + QStringLiteral(" WHERE 1=1") + where.text + extraWhere
            + QStringLiteral(" ORDER BY finterid, forderid LIMIT ") + QString::number(RowCap + 1),
        where.params, [&](const db::RowView& values) {
            if (data.rowCount() == RowCap) {
                data.truncated = true;
                return;
            }
            const qint64 billId = values.integer(0);
            const bool firstOfBill = data.rowCount() == 0 || billId != previous;
            for (std::size_t p = 0; p < runs.size(); ++p) {
                QByteArray& text = texts[p];
                text.truncate(0);   // keeps its buffer for the next row
                for (int c = runs[p].first; c <= runs[p].last; ++c) {
                    if (c > runs[p].first)
                        text += '\t';
                    if (runs[p].billLevel && !firstOfBill)
                        continue;
                    const QByteArrayView cell = appendCell(values, c, text);
                    if (totals.summed(c))
                        totals.add(c, cell);
                }
                views[p] = text;
            }
            data.rows->append(std::span<const QByteArrayView>(views));
            data.looks.push_back(quint8((firstOfBill ? JournalData::FirstOfBill : 0)
                                        | (values.integer(statusCol) != 0 ? JournalData::Checked : 0)));
            if (firstOfBill)
                data.billIds << billId;
            previous = billId;
        });
    if (data.rowCount() > 0)
        data.totals = totals.cells(data.truncated);
    return data;
}
