#include "billframe/journal/JournalTotals.h"

#include "billframe/journal/JournalLayout.h"

#include <QString>

#include <algorithm>
#include <charconv>

namespace {

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int decimalsOf(QByteArrayView number)
{
    const qsizetype point = number.indexOf('.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// The number `text` holds, read as QString::toDouble reads it but from the characters at once:
// a journal adds up thousands of cells a column.
bool numberOf(QByteArrayView text, double& value)
{
    if (text.startsWith('+') && !text.startsWith("+-"))
        text = text.sliced(1);
    if (text.isEmpty() || !isAscii(text))
        return false;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    return read.ec == std::errc() && read.ptr == end;
}

} // namespace

JournalTotals::JournalTotals(const QList<JournalColumn>& columns) : m_columns(columns), m_sums(std::size_t(columns.size()))
{
}

void JournalTotals::add(int col, QByteArrayView cell)
{
    QByteArrayView text = cell.trimmed();
    // Blanks beyond ASCII's around a number are trimmed as a text's are.
    QByteArray trimmed;
    if (!isAscii(text)) {
        trimmed = QString::fromUtf8(text).trimmed().toUtf8();
        text = trimmed;
    }
    double value = 0;
    if (!numberOf(text, value))
        return;
    Sum& sum = m_sums[std::size_t(col)];
    sum.value += value;
    sum.decimals = std::max(sum.decimals, std::min(decimalsOf(text), 10));
}

QStringList JournalTotals::cells(bool partial) const
{
    QStringList cells(m_columns.size());
    if (m_columns.size() > JournalLayout::KeyColumns)
        cells[JournalLayout::KeyColumns] = partial ? QStringLiteral("合计(部分)") : QStringLiteral("合计");
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!summed(c))
            continue;
        const Sum& sum = m_sums[std::size_t(c)];
        // Red lines can leave a sum a hair below 0, which must not show as -0.
        const QString text = QString::number(sum.value, 'f', sum.decimals);
        cells[c] = text.toDouble() == 0 ? QString::number(0.0, 'f', sum.decimals) : text;
    }
    return cells;
}
