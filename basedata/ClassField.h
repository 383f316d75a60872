#pragma once

#include "basedata/ItemClass.h"

#include <QList>
#include <QString>

namespace basedata {

// One field of a class's dictionary (tblTableInfo): a column of the class table.
struct ClassField {
    enum class Kind { Text, Number, Date, Item, Lookup };

    int classId = 0;
    int interId = 0;
    QString caption;
    QString fieldName;
    QString fieldType;      // "0" date, "12"/"13" number, "10" text
    QString itemType;       // "0" item of class valueClassId, "1" lookup entry of it, "" plain
    int valueClassId = 0;
    bool required = false;  // the dictionary asks for a value, or the column takes no NULL

    Kind kind() const;
    bool isLinked() const { return kind() == Kind::Item || kind() == Kind::Lookup; }
    // Code and name live in tblItem too and are checked there.
    bool isCodeOrName() const;

    // The class's fields in dictionary order, only those whose column the class table has,
    // so a stray dictionary row never reaches SQL text.
    static QList<ClassField> ofClass(db::Connection& connection, const ItemClass& itemClass);
};

} // namespace basedata
