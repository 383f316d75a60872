#pragma once

#include "basedata/ClassField.h"
#include "basedata/ItemClass.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <optional>

namespace basedata {

// How a typed text or a sheet cell becomes what a class table stores. The item window and the
// basic-data import both go through here, so an item is stored alike whichever way it came in.
// A text the rules refuse throws Refusal naming the field by its caption, with the field's
// column as the place to return to.
class FieldRules {
public:
    struct ColumnValue {
        QString column;
        QVariant value;
        bool operator==(const ColumnValue&) const = default;
    };

    // What a date field stores for no date.
    static constexpr const char* EmptyDate = "1900-01-01";
    // The largest quantity, price or amount of a good, as the initial stock takes them.
    static constexpr double LargestGoodsValue = 99999999.99;

    FieldRules(db::Connection& connection, ItemClass itemClass);

    // The columns `text` entered into `field` writes, with their values. An empty text stores
    // what an empty box means: no value (NULL) for a number, the column's default where the
    // column takes no NULL, "1900-01-01" for a date, empty text, 0 for a link. A good's unit
    // brings the unit's id in `funitid`. A link is taken as the entry's id.
    QList<ColumnValue> values(const ClassField& field, const QString& text);

    // A filled-in number of `column`: full-width digits read as digits, no exponent, and the
    // column's own range (a good's quantities and prices are never negative, a unit's factor
    // is above 0).
    double number(const QString& caption, const QString& column, const QString& text) const;

private:
    struct Column {
        bool notNull = false;
        bool hasDefault = false;
    };

    Column column(const QString& name);
    std::optional<QVariant> empty(const ClassField& field);
    QVariant unitId(const ClassField& field, const QString& text);

    db::Connection& m_db;
    ItemClass m_class;
    QHash<QString, Column> m_columns;   // lower-case name; read on first use
};

} // namespace basedata
