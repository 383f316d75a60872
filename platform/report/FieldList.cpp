/*
 * Finds fields through a hash built on first lookup and kept up by appends; an erase gives it up,
 * because the positions behind the erased field shift.
 */
#include "platform/report/FieldList.h"

namespace rk {

void FieldList::push_back(const FieldDef& field)
{
    m_fields.push_back(field);
    const QString key = field.name.toCaseFolded();
    // A later twin is not indexed, so lookups keep answering the first one.
    if (m_indexed && !m_index.contains(key))
        m_index.insert(key, int(m_fields.size()) - 1);
}

FieldList::iterator FieldList::erase(const_iterator at)
{
    m_indexed = false;
    return m_fields.erase(at);
}

int FieldList::indexOf(const QString& name) const
{
    if (!m_indexed)
        buildIndex();
    return m_index.value(name.toCaseFolded(), -1);
}

void FieldList::buildIndex() const
{
    m_index.clear();
    m_index.reserve(qsizetype(m_fields.size()));
    for (size_t i = m_fields.size(); i-- > 0;)   // backwards, so the first of twins stays
        m_index.insert(m_fields[i].name.toCaseFolded(), int(i));
    m_indexed = true;
}

} // namespace rk
