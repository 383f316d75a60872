#pragma once

#include <QHash>
#include <QString>
#include <initializer_list>
#include <vector>

namespace rk {

enum class FieldType { Text, Integer, Float, Currency, Boolean, DateTime };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    bool operator==(const FieldDef&) const = default;
};

// The fields of a template or a record table, found by name in any case in constant time:
// templates may hold hundreds of thousands of fields, and windows look every one up per record.
// Writable access (a rename, an erase) drops the name index; the next lookup rebuilds it.
class FieldList {
public:
    using iterator = std::vector<FieldDef>::iterator;
    using const_iterator = std::vector<FieldDef>::const_iterator;

    FieldList() = default;
    FieldList(std::initializer_list<FieldDef> fields) : m_fields(fields) {}

    size_t size() const { return m_fields.size(); }
    bool empty() const { return m_fields.empty(); }
    const FieldDef& operator[](size_t i) const { return m_fields[i]; }
    FieldDef& operator[](size_t i)
    {
        m_indexed = false;
        return m_fields[i];
    }
    const FieldDef& front() const { return m_fields.front(); }
    const_iterator begin() const { return m_fields.begin(); }
    const_iterator end() const { return m_fields.end(); }
    iterator begin()
    {
        m_indexed = false;
        return m_fields.begin();
    }
    iterator end()
    {
        m_indexed = false;
        return m_fields.end();
    }
    void push_back(const FieldDef& field);
    iterator erase(const_iterator at);

    int indexOf(const QString& name) const;   // the first field of that name; -1 when absent
    bool operator==(const FieldList& other) const { return m_fields == other.m_fields; }

private:
    void buildIndex() const;

    std::vector<FieldDef> m_fields;
    mutable QHash<QString, int> m_index;   // case-folded name -> first position
    mutable bool m_indexed = false;
};

} // namespace rk
