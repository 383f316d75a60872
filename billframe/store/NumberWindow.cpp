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
    values << kind;
    // The plus keeps the kind's own index out, so the lookup stays on fbillno.
    return {QStringLiteral("SELECT fbillno FROM icstockbill WHERE (%1) AND +ftrantype = ?").arg(numbers), values};
}

void NumberWindow::take(const db::Recordset& found)
{
    for (const QVariantList& row : found.rows()) {
        const QString number = row.at(0).toString().trimmed();
        for (qsizetype i = 0; i < m_numbers.size(); ++i)
            m_used[i] = m_used[i] || billnumbering::sameNumber(number, m_numbers.at(i));
    }
}

std::optional<billnumbering::Drawn> NumberWindow::drawn(const billnumbering::NumberingRow& row) const
{
    for (qint64 number = row.lastNumber + 1; number >= m_first && number < m_first + m_numbers.size(); ++number) {
        if (m_used.at(number - m_first))
            continue;
        billnumbering::Drawn drawn;
        drawn.serial = billnumbering::padSerial(number, m_width);
        drawn.billNo = m_numbers.at(number - m_first);
        drawn.counter = number;
        return drawn;
    }
    return std::nullopt;
}
