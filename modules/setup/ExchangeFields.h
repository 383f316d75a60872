#pragma once

#include "basedata/ClassField.h"
#include "basedata/ItemClass.h"

#include <QList>
#include <QString>

// One column of the basic-data exchange sheet: a dictionary field of the class, or one of the
// rows the exchange adds around them (category flag, parent category, the goods' opening
// quantity and amount).
struct ExchangeField {
    enum class Role { Value, CategoryFlag, Parent, OpeningQty, OpeningAmount };

    QString caption;
    QString fieldName;      // column of the class table; empty for the flag and the parent
    bool mayBeEmpty = true;
    int valueClassId = 0;   // class a linked field takes its entries from
    QString itemType;       // "0" an item of valueClassId, "1" an entry of tblSubType, "" plain
    QString fieldType;      // "0" date, "12"/"13" number, else text
    Role role = Role::Value;

    bool isLinked() const { return itemType == QLatin1String("0") || itemType == QLatin1String("1"); }
    bool isNumber() const;
    // The dictionary field a value column stands for, as the item rules take it.
    basedata::ClassField dictionaryField() const;
};

namespace exchangefields {

// Places of the rows every class has: code, name, category flag and parent category.
enum Fixed { Code = 0, Name = 1, CategoryFlag = 2, Parent = 3, FirstValue = 4 };

constexpr const char* CategoryMark = "是";

// The columns of a class's sheet in order: its visible dictionary fields whose column the
// class table has, the flag and the parent after the first two, and for goods the opening
// quantity and amount last. The import leaves out "ffullname", which the export keeps; the
// export titles the goods' last two columns 期初数量/期初金额, the import 初始数量/初始金额.
// Empty when the class lacks a code or a name field. Throws db::DbError.
QList<ExchangeField> forExport(db::Connection& connection, const basedata::ItemClass& itemClass);
QList<ExchangeField> forImport(db::Connection& connection, const basedata::ItemClass& itemClass);

} // namespace exchangefields
