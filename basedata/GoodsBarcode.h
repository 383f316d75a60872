#pragma once

#include "basedata/ClassField.h"
#include "platform/db/Connection.h"

#include <optional>

namespace basedata {

// The goods' barcode (icitem.fbarcode), which the goods carry while the set keeps all its bill
// kinds: kept in no dictionary row, so that with the option off no window shows it.
namespace GoodsBarcode {

constexpr const char* Column = "fbarcode";

// Whether the goods of the logged-in session carry a barcode.
bool carried();
// The field the goods windows, the import and the export add for it.
ClassField field();
bool isBarcode(const QString& fieldName);
// A barcode the set takes: refuses a wrong check digit (saying which it should be), a
// character Code 128 lacks, or a symbol too long for the widest label to print readably.
// Throws Refusal.
void checkText(const QString& caption, const QString& barcode);
// Refuses, for goods item `itemId` (0 a new one), a barcode another item carries or another
// goods row has as its code, and a code `number` another item carries as its barcode. Throws
// Refusal.
void checkFree(db::Connection& connection, const QString& number, const QString& barcode, qint64 itemId);

// The code and name of the goods item whose barcode `text` is, locked or not, as a typed code
// finds its item; nullopt when none is.
struct Named {
    QString number;
    QString name;
};
std::optional<Named> goodsOf(db::Connection& connection, const QString& text);
// What a goods code box of a query or a report holds once left: the goods item's code (or its
// name, `byName`) in place of a scanned barcode, else the text as typed. Goods carry no barcode
// with the option off: the text then stays as it is, and the set is not asked.
QString codeForTyped(const QString& text, bool byName = false);

} // namespace GoodsBarcode

} // namespace basedata
