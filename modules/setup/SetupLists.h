#pragma once

#include "common/FieldDescriptions.h"

#include <QList>
#include <QString>

namespace db { class Connection; }

// One list whose columns and query fields can be set up: a bill journal or the lists of a
// basic-data class, keyed by its list type id.
struct SetupListEntry {
    int typeId = 0;
    QString view;
    QString name;
    bool operator==(const SetupListEntry&) const = default;
};

enum class SetupListSource { BillKinds, ItemClasses };

namespace setuplists {

// Basic-data classes are keyed apart from bill kinds and the current-stock query (3000).
constexpr int ClassTypeOffset = 6000;

// Throws db::DbError.
QList<SetupListEntry> read(db::Connection& connection, SetupListSource source);

// The fields a list may show or query: the tblViewDesc rows of the type ordered by caption,
// the captions without their colons.
QList<FieldDescription> viewFields(db::Connection& connection, int typeId);

} // namespace setuplists
