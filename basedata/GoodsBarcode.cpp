#include "basedata/GoodsBarcode.h"

#include "basedata/ItemClass.h"
#include "basedata/Refusal.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/DbError.h"
#include "platform/report/BarcodeRule.h"

namespace basedata::GoodsBarcode {

bool carried()
{
    return session().allKinds();
}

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
    const QString problem = rk::BarcodeRule::problem(barcode);
    if (!problem.isEmpty())
        throw Refusal(QStringLiteral("%1“%2”不正确：%3").arg(caption, barcode, problem), QString::fromLatin1(Column));
}

void checkFree(db::Connection& connection, const QString& barcode, qint64 itemId)
{
    if (barcode.isEmpty())
        return;
    const db::Recordset holder = connection.query(
        QStringLiteral("SELECT fnumber, fname FROM icitem WHERE fbarcode = ? AND fitemid <> ?"), {barcode, itemId});
    if (holder.recordCount() > 0)
        throw Refusal(QStringLiteral("条码“%1”已经是货品“%2 %3”的条码，一个条码只能给一个货品。")
                          .arg(barcode, holder.text(QStringLiteral("fnumber")), holder.text(QStringLiteral("fname"))),
                      QString::fromLatin1(Column));
}

std::optional<Named> goodsOf(db::Connection& connection, const QString& text)
{
    const db::Recordset found = connection.query(
        QStringLiteral("SELECT t.fnumber, t.fname FROM icitem AS i JOIN tblItem AS t ON t.fitemid = i.fitemid "
                       "WHERE i.fbarcode = ? AND i.fbarcode <> '' AND ifnull(t.fislock, 0) = 0"),
        {text.trimmed()});
    if (found.recordCount() == 0)
        return std::nullopt;
    return Named{found.text(QStringLiteral("fnumber")), found.text(QStringLiteral("fname"))};
}

QString codeForTyped(const QString& text, bool byName)
{
    if (!carried() || text.trimmed().isEmpty())
        return text;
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
