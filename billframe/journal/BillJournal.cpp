#include "billframe/journal/BillJournal.h"

#include "billframe/journal/JournalLayout.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/RowView.h"

#include <charconv>

namespace {

int decimalsOf(const QString& number)
{
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// The number `text` holds, read as QString::toDouble reads it but from the characters at
// once: a journal adds up thousands of cells a column.
bool numberOf(QStringView text, double& value)
{
    char ascii[64];
    if (text.startsWith(u'+') && !text.startsWith(u"+-"))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > qsizetype(sizeof ascii)) {
        bool ok = false;
        value = text.toDouble(&ok);
        return ok;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7f)
            return false;
        ascii[i] = char(text[i].unicode());
    }
    const char* end = ascii + text.size();
    const std::from_chars_result read = std::from_chars(ascii, end, value);
    return read.ec == std::errc() && read.ptr == end;
}

// Adds up the numbers of one column at the precision of its most precise cell, so 0.1 + 0.2
// shows 0.3; cells that are not numbers are left out.
QString columnTotal(const QList<JournalData::Row>& rows, int col)
{
    double sum = 0;
    int decimals = 0;
    for (const JournalData::Row& row : rows) {
        const QString text = row.cells.at(col).trimmed();
        double value = 0;
        if (!numberOf(text, value))
            continue;
        sum += value;
        decimals = std::max(decimals, std::min(decimalsOf(text), 10));
    }
    // Red lines can leave a sum a hair below 0, which must not show as -0.
    const QString text = QString::number(sum, 'f', decimals);
    return text.toDouble() == 0 ? QString::number(0.0, 'f', decimals) : text;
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
    // One row beyond the cap tells that the list was cut. The rows are all kept, so a server
    // sends them in one answer rather than a page per exchange.
    qint64 previous = 0;
    m_connection.forEachRowAtOnce(
        QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + db::Connection::quoteName(m_view) + QStringLiteral(" WHERE 1=1") + where.text + extraWhere
            + QStringLiteral(" ORDER BY finterid, forderid LIMIT ") + QString::number(RowCap + 1),
        where.params, [&](const db::RowView& values) {
            if (data.rows.size() == RowCap) {
                data.truncated = true;
                return;
            }
            const qint64 billId = values.integer(0);
            JournalData::Row row;
            row.firstOfBill = data.rows.isEmpty() || billId != previous;
            row.checked = values.integer(statusCol) != 0;
            row.cells.reserve(data.columns.size());
            for (int c = 0; c < data.columns.size(); ++c)
                row.cells << (data.columns.at(c).billLevel && !row.firstOfBill ? QString() : values.text(c));
            if (row.firstOfBill)
                data.billIds << billId;
            previous = billId;
            data.rows << std::move(row);
        });
    if (!data.rows.isEmpty())
        data.totals = totals(data.columns, data.rows, data.truncated);
    return data;
}

QStringList BillJournal::totals(const QList<JournalColumn>& columns, const QList<JournalData::Row>& rows, bool partial)
{
    QStringList cells(columns.size());
    if (columns.size() > JournalLayout::KeyColumns)
        cells[JournalLayout::KeyColumns] = partial ? QStringLiteral("合计(部分)") : QStringLiteral("合计");
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).summed)
            cells[c] = columnTotal(rows, c);
    return cells;
}
