#pragma once

#include <QString>
#include <QVariantList>

// The lines of one item in vGoodsInOutDetail, as a drill-down asks for them by the item's number.
namespace itemlines {

// " AND ..." on the view named `alias`: its lines whose item number is `code`. The view gives
// the number through a left join, which no index reaches; a number given also names the items
// it may belong to, so that an engine finds their lines through the lines' item index rather
// than by reading every line.
QString numberCondition(const QString& alias, const QString& code, QVariantList& params);

} // namespace itemlines
