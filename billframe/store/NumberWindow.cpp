/*
 * Prepares the next bill numbers of a kind as a window and picks the first one that no stored bill
 * carries. There are two ways through it. In the first, query finds the stored bills, take marks
 * their numbers as used, and drawn chooses in memory. In the second, takenNoting and
 * refusalOfTaken leave both steps to the server within one transaction, while numberAt and
 * serialAt supply the chosen number as SQL. Either way the window must not be empty, because query
 * reads its first and last number.
 */
#include "billframe/store/NumberWindow.h"

NumberWindow::NumberWindow(const billnumbering::NumberingRow& row, const QDate& date, int count)
    : m_width(row.width), m_first(row.lastNumber + 1)
{
    const QString dated = billnumbering::applyDate(row.pattern, date, row.yearDigits);
    if (!dated.contains(QStringLiteral("序号")))
        return;
    const qsizetype length = billnumbering::padSerial(m_first, m_width).size();
    for (qint64 number = m_first; number < m_first + count; ++number) {
        const QString serial = billnumbering::padSerial(number, m_width);
        // With width 3 and a counter at 997 the window holds 998 and 999 and stops before 1000,
        // whose extra digit would break the single length.
        if (serial.size() != length)
            break;
        m_numbers << billnumbering::applySerial(dated, serial);
        m_used << false;
    }
}

db::Connection::Statement NumberWindow::query(int kind) const
{
    QVariantList values;
    const QString numbers = billnumbering::numbersBetween(m_numbers.first(), m_numbers.last(), values);
    // The kind is bound last because its mark follows those of the number range.
    values << kind;
    // The plus keeps the kind's own index out, so the lookup stays on fbillno.
    return {QStringLiteral("SELECT fbillno FROM icstockbill WHERE (%1) AND +ftrantype = ?").arg(numbers), values};
}

void NumberWindow::take(const db::Recordset& found)
{
    for (const QVariantList& row : found.rows()) {
        const QString number = row.at(0).toString().trimmed();
        // Marks only accumulate: a row that does not match leaves a number marked by an earlier
        // row as it is.
        for (qsizetype i = 0; i < m_numbers.size(); ++i)
            m_used[i] = m_used[i] || billnumbering::sameNumber(number, m_numbers.at(i));
    }
}

std::optional<billnumbering::Drawn> NumberWindow::drawn(const billnumbering::NumberingRow& row) const
{
    // The counter in `row` may have moved since the window was built; its pattern and width are
    // not looked at again. With a window from 101 and a counter now at 104, the search starts at
    // 105, index 4. A counter outside the window ends the loop at once.
    for (qint64 number = row.lastNumber + 1; number >= m_first && number < m_first + m_numbers.size(); ++number) {
        if (m_used.at(number - m_first))
            continue;
        billnumbering::Drawn drawn;
        drawn.serial = billnumbering::padSerial(number, m_width);
        drawn.billNo = m_numbers.at(number - m_first);
        // The counter takes the number drawn, so used numbers skipped on the way are passed for
        // good.
        drawn.counter = number;
        return drawn;
    }
    return std::nullopt;
}

namespace {

// The counter of a kind as it stands in the save's own transaction.
const QString kCounter = QStringLiteral("(SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = ?)");
// The running numbers of the window that stored bills carry, noted in the save's transaction.
const QString kTakenSetting = QStringLiteral("pelvan.window_taken");

QString picked(const QString& counter, qint64 first, const QStringList& texts, QVariantList& values)
{
    QString cases;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        values << first + i << texts.at(i);
    }
    // There is no ELSE, so a counter outside the window gives NULL, which refusalOfTaken relies
    // on. Marks inside `counter` come first in the text, so the caller must have bound their
    // values already.
    return QStringLiteral("(CASE %1%2 END)").arg(counter, cases);
}

} // namespace

QString NumberWindow::numberAt(const QString& counter, QVariantList& values) const
{
    return picked(counter, m_first, m_numbers, values);
}

QString NumberWindow::serialAt(const QString& counter, QVariantList& values) const
{
    QStringList serials;
    for (qsizetype i = 0; i < m_numbers.size(); ++i)
        serials << billnumbering::padSerial(m_first + i, m_width);
    return picked(counter, m_first, serials, values);
}

db::Connection::Statement NumberWindow::takenNoting(int kind) const
{
    // Compared as sameNumber compares, or more widely: a wider match only sends more saves the
    // long way.
    const db::Connection::Statement stored = query(kind);
    // The stored query's values go first because its text stands before the VALUES list.
    QVariantList values = stored.params;
    QStringList window;
    for (qsizetype i = 0; i < m_numbers.size(); ++i) {
        window << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS TEXT))");
        values << m_first + i << m_numbers.at(i);
    }
    // The setting becomes a list such as 101,103, or an empty text when nothing matches. The final
    // true limits it to this transaction.
    return {QStringLiteral("SELECT set_config('%1', coalesce(string_agg(CAST(win.serial AS TEXT), ','), ''), true) "
                           "FROM (%2) AS w JOIN (VALUES %3) AS win (serial, number) "
                           "ON upper(regexp_replace(w.fbillno, '^\\s+|\\s+$', '', 'g')) = upper(win.number)")
                .arg(kTakenSetting, stored.sql, window.join(QLatin1Char(','))),
            values};
}

db::Connection::Statement NumberWindow::refusalOfTaken(int kind) const
{
    // The kind is bound twice, once for the counter read as c and once for the counter inside the
    // CASE that numberAt appends.
    QVariantList values = {kind, kind};
    const QString number = numberAt(kCounter, values);
    // Commas on both sides keep 10 from being found inside 101. The cast stands outside the CASE,
    // so that 'taken' fails only when it is the chosen text; a constant cast inside could fail
    // already at planning.
    return {QStringLiteral("SELECT CAST(CASE WHEN n IS NOT NULL AND strpos(',' || current_setting('%1') || ',', "
                           "',' || CAST(c AS TEXT) || ',') = 0 THEN '0' ELSE 'taken' END AS INTEGER) "
                           "FROM (SELECT %2 AS c, %3 AS n) AS picked")
                .arg(kTakenSetting, kCounter, number),
            values};
}
