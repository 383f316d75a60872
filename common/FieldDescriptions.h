#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// One field of a bill kind's print view, as the designer's field list shows it.
struct FieldDescription {
    QString fieldName;
    QString caption;
    bool operator==(const FieldDescription&) const = default;
};

// The tblViewDesc rows of `kind` in the order they were written, every "：" taken out of the
// captions (they are written as form labels).
QList<FieldDescription> readFieldDescriptions(db::Connection& connection, int kind);
