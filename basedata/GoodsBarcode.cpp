/*
 * Checks the barcodes of goods and finds goods by them. A barcode being saved passes two tests:
 * checkText looks at the text alone, and checkFree asks the database whether it or the item's code
 * clashes with another item. For lookup, codeForTyped turns a scanned barcode into the item's code
 * or name through goodsOf, and falls back to the typed text when anything is in the way.
 */
#include "basedata/GoodsBarcode.h"

#include "basedata/ItemClass.h"
#include "basedata/Refusal.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/report/BarcodeRule.h"
#include "platform/report/LabelTemplates.h"

namespace basedata::GoodsBarcode {

bool carried()
{
    return session().allKinds();
}

// The field is built in code, and its caption and type are set here, because no dictionary row
// supplies them.
ClassField field()
{
    ClassField f;
    f.classId = ItemClass::Goods;
    f.caption = QStringLiteral("条码");
    f.fieldName = QString::fromLatin1(Column);
    f.fieldType = QStringLiteral("10");
    return f;
}

bool isBarcode(const QString& fieldName)
{
    return fieldName.compare(QLatin1String(Column), Qt::CaseInsensitive) == 0;
}

void checkText(const QString& caption, const QString& barcode)
{
    // An empty problem text means that the barcode is well formed.
    const QString problem = rk::BarcodeRule::problem(barcode);
    if (!problem.isEmpty())
        throw Refusal(QStringLiteral("%1“%2”不正确：%3").arg(caption, barcode, problem), QString::fromLatin1(Column));
    // The widest label the program ships is the A4 sheet's: a barcode it cannot print
    // readably would scan from no label.
    if (!rk::LabelTemplates::holdsBarcode(rk::LabelTemplates::sheet(), barcode))
        throw Refusal(QStringLiteral("%1“%2”太长：印在最宽的条码标签（A4 标签纸）上也太密，扫描枪读不出来。请改用较短的条码。")
                          .arg(caption, barcode),
                      QString::fromLatin1(Column));
}

namespace {

QString codeAndName(const db::Recordset& holder)
{
    return holder.text(QStringLiteral("fnumber")) + QLatin1Char(' ') + holder.text(QStringLiteral("fname"));
}

} // namespace

// The three answers come back in the order of the queries, and the at(0) to at(2) below depend on
// it. An item id of 0 excludes no stored item. The tests against '' let any number of items go
// without a barcode, and the first query ignores case, so the code "ab1" clashes with the barcode
// "AB1".
void checkFree(db::Connection& connection, const QString& number, const QString& barcode, qint64 itemId)
{
    // Typed into a goods box, a barcode is looked for before a code: a barcode equal to another
    // item's code would hide that item, and so would a code equal to another item's barcode.
    const QList<db::Recordset> holders = connection.queryAll(
        {{QStringLiteral("SELECT fnumber, fname FROM icitem WHERE fbarcode = ? COLLATE NOCASE AND fbarcode <> '' AND fitemid <> ?"),
          {number, itemId}},
         {QStringLiteral("SELECT fnumber, fname FROM icitem WHERE fbarcode = ? AND fbarcode <> '' AND fitemid <> ?"), {barcode, itemId}},
         {QStringLiteral("SELECT fnumber, fname FROM tblItem WHERE fitemclassid = ? AND fnumber = ? AND fnumber <> '' AND fitemid <> ?"),
          {int(ItemClass::Goods), barcode, itemId}}});
    // This refusal points at the code box, since the code has to change; the two after it point at
    // the barcode.
    if (holders.at(0).recordCount() > 0)
        throw Refusal(QStringLiteral("代码“%1”已经是货品“%2”的条码，输入它时会找到那个货品，请换一个代码。")
                          .arg(number, codeAndName(holders.at(0))),
                      QStringLiteral("fnumber"));
    const QString column = QString::fromLatin1(Column);
    if (holders.at(1).recordCount() > 0)
        throw Refusal(QStringLiteral("条码“%1”已经是货品“%2”的条码，一个条码只能给一个货品。").arg(barcode, codeAndName(holders.at(1))), column);
    if (holders.at(2).recordCount() > 0)
        throw Refusal(QStringLiteral("条码“%1”与货品“%2”的代码相同，输入它时会找不到那个货品，请换一个条码。")
                          .arg(barcode, codeAndName(holders.at(2))),
                      column);
}

// The match is on the whole trimmed barcode, and an empty text finds nothing. Code and name are
// taken from tblItem, the table that the goods list reads them from.
std::optional<Named> goodsOf(db::Connection& connection, const QString& text)
{
    const db::Recordset found = connection.query(
        QStringLiteral("SELECT t.fnumber, t.fname FROM icitem AS i JOIN tblItem AS t ON t.fitemid = i.fitemid "
                       "WHERE i.fbarcode = ? AND i.fbarcode <> ''"),
        {text.trimmed()});
    if (found.recordCount() == 0)
        return std::nullopt;
    return Named{found.text(QStringLiteral("fnumber")), found.text(QStringLiteral("fname"))};
}

QString codeForTyped(const QString& text, bool byName)
{
    // These tests come before the connection is opened, so an empty box costs no query.
    if (!carried() || text.trimmed().isEmpty())
        return text;
    // Without a connection the typed text goes back unchanged, as it does after a database error.
    mdlMain::DbScope scope(false);
    if (!scope)
        return text;
    try {
        if (const std::optional<Named> goods = goodsOf(*scope, text))
            return byName ? goods->name : goods->number;
    } catch (const db::DbError&) {
        // The box keeps what was typed; the query itself says what went wrong.
    }
    return text;
}

} // namespace basedata::GoodsBarcode
