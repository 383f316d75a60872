/*
 * Reads goods with barcodes, finds the template their labels are printed with, lists the barcodes
 * that template cannot hold, and fills a report with label records. No state is kept between the
 * calls: the caller carries the Goods list from goods() to unreadable() and appendLabels(), and
 * can set the copies on the way.
 */
#include "basedata/BarcodeLabels.h"

#include "common/PrintTemplateStore.h"
#include "platform/db/LikePattern.h"
#include "platform/report/LabelTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateIo.h"

namespace basedata::BarcodeLabels {

QList<Goods> goods(db::Connection& connection, const QString& text)
{
    QString sql = QStringLiteral("SELECT i.fitemid, t.fnumber, t.fname, i.fbarcode, ifnull(i.fOutPrice, 0) "
                                 "FROM icitem AS i JOIN tblItem AS t ON t.fitemid = i.fitemid "
                                 "WHERE i.fbarcode <> '' AND t.fisdetail = 1 AND ifnull(t.fislock, 0) = 0");
    QVariantList params;
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        // The brackets hold the three alternatives together under the AND conditions above;
        // without them a locked item with a matching name would be listed. Typing "12" finds the
        // code "A123", but a barcode only when it is exactly "12".
        sql += QStringLiteral(" AND (t.fnumber LIKE ?") + db::LikePattern::escape() + QStringLiteral(" OR t.fname LIKE ?")
               + db::LikePattern::escape() + QStringLiteral(" OR i.fbarcode = ?)");
        const QString pattern = db::LikePattern::containing(typed);
        params << pattern << pattern << typed;
    }
    QList<Goods> out;
    connection.forEachRow(sql + QStringLiteral(" ORDER BY t.fnumber, t.fitemid"), params, [&out](const db::RowView& row) {
        out << Goods{row.integer(0), row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                     row.value(4).toDouble(), 1};
    });
    return out;
}

rk::Template labelTemplate(db::Connection& connection, int id)
{
    const std::optional<QByteArray> stored =
        PrintTemplateStore::storedContent(connection, PrintTemplateStore::Table::Report, id);
    if (stored)
        if (std::optional<rk::Template> kept = rk::TemplateIo::fromJson(*stored, nullptr))
            return *kept;
    // An id with neither a readable stored template nor a shipped one gives a default-constructed
    // template, not an error.
    return rk::LabelTemplates::forId(id).value_or(rk::Template());
}

QStringList unreadable(const rk::Template& labels, const QList<Goods>& goods)
{
    QStringList out;
    for (const Goods& item : goods)
        if (!rk::LabelTemplates::holdsBarcode(labels, item.barcode))
            out << QStringLiteral("%1 %2：%3").arg(item.number, item.name, item.barcode);
    return out;
}

void appendLabels(rk::Report& report, const QList<Goods>& goods)
{
    for (const Goods& item : goods) {
        // Copies of 3 give three identical records; 0 or less gives none.
        for (int copy = 0; copy < item.copies; ++copy) {
            // The values are set between append and post so that they land in the new record.
            report.appendRecord();
            report.fieldByName(QStringLiteral("fnumber")).setText(item.number);
            report.fieldByName(QStringLiteral("fname")).setText(item.name);
            report.fieldByName(QStringLiteral("fOutPrice")).setFloat(item.outPrice);
            report.fieldByName(QStringLiteral("fbarcode")).setText(item.barcode);
            report.postRecord();
        }
    }
}

} // namespace basedata::BarcodeLabels
