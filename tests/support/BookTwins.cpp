#include "tests/support/BookTwins.h"

#include "tests/support/FileTwin.h"
#include "tests/support/SetRows.h"

namespace testing_support {

namespace {

// The books a save and the journal's actions write: the bills and their lines, the numbering and
// the freed numbers, the id counters, and the stock, company-wide and per warehouse.
const QStringList kBooks = {QStringLiteral("icstockbill"), QStringLiteral("icstockbillentry"), QStringLiteral("tblmaxbillno"),
                            QStringLiteral("tblbillnoadd"), QStringLiteral("tblmaxnum"), QStringLiteral("tbltimestock"),
                            QStringLiteral("tblwarehousestock")};
// How many of a table's differing rows a difference shows.
constexpr qsizetype kRowsShown = 4;

QStringList onlyIn(const QStringList& rows, const QStringList& others)
{
    QStringList only;
    for (const QString& row : rows)
        if (!others.contains(row))
            only << row;
    return only;
}

} // namespace

BookTwins::BookTwins(db::Connection& program, const QString& folder, bool onServer, QStringList tables)
    : m_sets{&program}, m_tables(tables.isEmpty() ? kBooks : std::move(tables))
{
    if (!onServer)
        return;
    m_twin = fileTwin(folder);
    m_sets << m_twin.get();
}

QStringList BookTwins::differences() const
{
    QStringList found;
    if (!m_twin)
        return found;
    for (const QString& table : m_tables) {
        const QStringList program = rowsOf(*m_sets.first(), table);
        const QStringList twin = rowsOf(*m_twin, table);
        if (program == twin)
            continue;
        found << QStringLiteral("%1: on the server only %2; in the file only %3")
                     .arg(table, onlyIn(program, twin).mid(0, kRowsShown).join(QStringLiteral(" ; ")),
                          onlyIn(twin, program).mid(0, kRowsShown).join(QStringLiteral(" ; ")));
    }
    return found;
}

} // namespace testing_support
