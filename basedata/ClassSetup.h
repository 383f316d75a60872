#pragma once

#include "basedata/ClassField.h"
#include "basedata/ItemClass.h"

#include <functional>

namespace basedata {

// The operator's own item classes and the fields of every accounting-item class. Classes
// that come with the program are neither renamed nor removed, nor are their own fields.
// Every change is one transaction; refused changes throw Refusal.
class ClassSetup {
public:
    explicit ClassSetup(db::Connection& connection) : m_db(connection) {}

    // Adds a class of type "0" (with a table of its own) or "1" (entries in tblSubType).
    int addClass(const QString& name, const QString& type);
    void renameClass(int classId, const QString& name);
    void removeClass(int classId);

    // Adds a field; links (Item, Lookup) name the class their values come from.
    int addField(int classId, const QString& caption, ClassField::Kind kind, int linkedClassId, bool required);
    void renameField(int classId, int interId, const QString& caption);
    void removeField(int classId, int interId);
    // Whether removeField would take the field (the operator added it).
    static bool isCustomField(const ItemClass& itemClass, const QString& fieldName);

private:
    // Refuses `command` to a role that may not change the set's structure.
    void needOwner(const QString& command);
    // Runs `work`, which changes the set's structure, as `command` of the owner (StructureChange).
    void structureChange(const QString& command, const std::function<void()>& work);
    ItemClass userClass(int classId);
    QString checkedClassName(const QString& name, int exceptId);
    QString checkedCaption(int classId, const QString& caption, int exceptInterId);
    bool classInUse(int classId);
    void refreshUserView(const ItemClass& itemClass);
    QString freeColumn(const ItemClass& itemClass, ClassField::Kind kind, int interId);

    db::Connection& m_db;
};

} // namespace basedata
