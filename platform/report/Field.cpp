/*
 * Each call checks the report pointer and the index against the template's field list afresh, then
 * reads or writes the report's pending value at that index; a handle failing the check reads as an
 * unnamed Text field.
 */
#include "platform/report/Field.h"

#include "platform/report/Report.h"

namespace rk {

bool Field::isNull() const
{
    return !m_report || m_index < 0 || m_index >= int(m_report->tmpl().fields.size());
}

QString Field::name() const
{
    return isNull() ? QString() : m_report->tmpl().fields[size_t(m_index)].name;
}

FieldType Field::type() const
{
    return isNull() ? FieldType::Text : m_report->tmpl().fields[size_t(m_index)].type;
}

QVariant Field::value() const
{
    return isNull() ? QVariant() : m_report->pendingValue(m_index);
}

void Field::set(const QVariant& value)
{
    if (!isNull())
        m_report->setPendingValue(m_index, value);
}

} // namespace rk
