#pragma once

#include <QStringList>

namespace db { class Connection; }

// Names and ids of the item classes a field or column may be linked to, in the same order.
struct ClassChoices {
    QStringList names;
    QStringList ids;
};

struct ClassLists {
    ClassChoices accounting;   // link kind 1: classes with their own table
    ClassChoices basic;        // link kind 2: lookup classes kept in tblSubType

    // Throws db::DbError.
    static ClassLists read(db::Connection& connection);
};

// The link-kind and data-type lists of the property sheets.
namespace sheetlists {
const QStringList& linkKindNames();
const QStringList& linkKindCodes();
const QStringList& dataTypeNames();
const QStringList& dataTypeCodes();
}
