/*
 * Supplies the choices offered for link targets and data types. Item classes are read from the
 * database at every call, while the link-kind and data-type lists are built once and shared. Each
 * list of captions has a list of stored values beside it, matched by position.
 */
#include "modules/setup/ClassLists.h"

#include "basedata/ItemClass.h"

namespace {

ClassChoices choicesOf(db::Connection& connection, const QString& type)
{
    ClassChoices choices;
    for (const basedata::ItemClass& c : basedata::ItemClass::ofType(connection, type)) {
        choices.names << c.name;
        choices.ids << QString::number(c.id);
    }
    return choices;
}

} // namespace

ClassLists ClassLists::read(db::Connection& connection)
{
    // The class type is one less than the link kind: type 0 fills the list for link kind 1, type 1
    // that for link kind 2.
    return {choicesOf(connection, QStringLiteral("0")), choicesOf(connection, QStringLiteral("1"))};
}

namespace sheetlists {

const QStringList& linkKindNames()
{
    static const QStringList names{QStringLiteral("无"), QStringLiteral("核算项目"), QStringLiteral("基础资料")};
    return names;
}

const QStringList& linkKindCodes()
{
    static const QStringList codes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    return codes;
}

const QStringList& dataTypeNames()
{
    static const QStringList names{QStringLiteral("整型"), QStringLiteral("浮点数"), QStringLiteral("文本"),
                                   QStringLiteral("日期"), QStringLiteral("百分比")};
    return names;
}

const QStringList& dataTypeCodes()
{
    // Position and code differ: 日期 is at index 3 in dataTypeNames() but its code is 6, so an index
    // must be looked up here.
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("6"), QStringLiteral("7")};
    return codes;
}

} // namespace sheetlists
