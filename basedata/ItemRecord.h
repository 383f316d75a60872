#pragma once

#include <QHash>
#include <QString>

namespace basedata {

// One tblItem row of a class with the values of its dictionary fields, as text.
struct ItemRecord {
    qint64 id = 0;                        // 0 until saved
    qint64 parentId = 0;                  // 0 at the top level
    bool detail = true;                   // false for a category
    bool locked = false;
    QString number;
    QString name;
    QHash<QString, QString> values;       // lower-case field name -> value ("" when empty)
    QHash<QString, QString> linkedNames;  // lower-case field name -> name of the linked entry

    QString value(const QString& field) const { return values.value(field.toLower()); }
    void setValue(const QString& field, const QString& text) { values.insert(field.toLower(), text); }
    // What a list shows for a field: the entry's name for a linked field.
    QString shown(const QString& field) const
    {
        const QString key = field.toLower();
        return linkedNames.contains(key) ? linkedNames.value(key) : values.value(key);
    }
};

} // namespace basedata
