/*
 * Loads the account-set parameters into one struct, writes them back and applies them to a
 * session. Option rows are found by their number, and load and save must agree on those numbers
 * and on how each value is written. Save also carries the goods word and the decimals into the
 * layout and query tables, in the same transaction as the options. The session is untouched by
 * save; the caller gets the updated one from appliedTo.
 */
#include "app/admin/StockParams.h"

#include "app/admin/AllKindsSwitch.h"
#include "common/owed/OwedKinds.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/Connection.h"

namespace {

// The text form of a switch, which load compares with "1" when reading it back.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

StockParams StockParams::load(db::Connection& c)
{
    StockParams p;
    const db::Recordset org =
        c.query(QStringLiteral("SELECT ifnull(fOrgName, ''), ifnull(fAddress, ''), ifnull(fPhone, ''), "
                               "ifnull(fLinker, ''), ifnull(fPost, ''), ifnull(fEmail, '') FROM tblStockInfo"));
    // The last row read is shown; a save leaves only one.
    for (const QVariantList& row : org.rows())
        for (int i = 0; i < 6; ++i)
            p.org[i] = row.at(i).toString();
    // A row that is absent leaves the member's default, but a row with an empty value does not:
    // empty decimals become 0, even for the quantity whose default is 2.
    const db::Recordset rows =
        c.query(QStringLiteral("SELECT ftypeid, ifnull(fvalue, '') FROM tblSystemInfo ORDER BY ftypeid"));
    for (const QVariantList& row : rows.rows()) {
        const QString value = row.at(1).toString().trimmed();
        switch (row.at(0).toInt()) {
        case 7: p.updateBillNo = value == QLatin1String("1"); break;
        case 8: p.qtyDecimals = value.toInt(); break;
        // The two names are taken untrimmed, unlike the numbers and switches.
        case 15: p.accountSetName = row.at(1).toString(); break;
        case 19: p.reuseNumbers = value == QLatin1String("1"); break;
        case 20: p.alertRow = value == QLatin1String("1"); break;
        case 30: p.priceDecimals = value.toInt(); break;
        case 31: p.purchasePrice = value == QLatin1String("1"); break;
        case 34: p.inboundPrice = value == QLatin1String("1"); break;
        // Stored inverted: "1" forbids negative stock, and any other value in an existing row
        // allows it. Without the row the default stands, which forbids it.
        case 42: p.allowNegative = value != QLatin1String("1"); break;
        case 43: p.goodsWord = row.at(1).toString(); break;
        case 47: p.defaultStock = value.toLongLong(); break;
        case owed::CreditControlRow: p.creditRefuses = value == QLatin1String("1"); break;
        default: break;
        }
    }
    p.warehouses = WarehouseStock::warehouses(c);
    return p;
}

void StockParams::save(db::Connection& c, const QString& oldWord) const
{
    struct Row { int id; const char* name; const char* description; QString value; };
    // The numbers here must match those in the DELETE below. One missing there would leave the old
    // row beside the new one, and one missing here would lose its row on every save.
    const Row options[] = {
        {7, "单据编号可以修改", "1:单据编号可以修改", flag(updateBillNo)},
        {8, "小数点位数", "小数点位数", QString::number(qtyDecimals)},
        {30, "单价小数位", "单价小数位", QString::number(priceDecimals)},
        {19, "是否自动填加断号", "是否自动填加断号", flag(reuseNumbers)},
        {20, "启动时是否显示库存预警信息", "启动时是否显示库存预警信息", flag(alertRow)},
        {31, "采购入库单取采购价", "采购入库单取采购价", flag(purchasePrice)},
        {34, "出库单取入库价", "出库单取入库价", flag(inboundPrice)},
        {15, "账套名称", "账套名称", accountSetName},
        {42, "允许负库存", "允许负库存", flag(!allowNegative)},
        {43, "物料名称", "物料名称", goodsWord},
    };
    db::Transaction tx(c);
    // Comes before the other writes and joins this transaction; a refusal to turn off throws from
    // here, and nothing of the save is kept.
    AllKindsSwitch::turn(c, defaultStock);
    // Clearing the table first leaves exactly one organisation row, however many there were.
    c.execute(QStringLiteral("DELETE FROM tblStockInfo"));
    // The values follow the order of the `org` array, which must stay the column order of both
    // this INSERT and the SELECT in load.
    QVariantList orgValues;
    for (const QString& text : org)
        orgValues << text.trimmed();
    c.execute(QStringLiteral("INSERT INTO tblStockInfo (fOrgName, fAddress, fPhone, fLinker, fPost, fEmail) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              orgValues);
    c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (7,8,15,19,20,30,31,34,42,43)"));
    for (const Row& r : options)
        c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (?, ?, ?, ?)"),
                  {r.id, QString::fromUtf8(r.name), r.value, QString::fromUtf8(r.description)});
    // With the option off, the stored credit row is neither removed nor rewritten, so its earlier
    // value is still there when the option comes back.
    if (defaultStock != 0) {
        c.execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {owed::CreditControlRow});
        c.execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fname, fvalue, fdescription) VALUES (?, ?, ?, ?)"),
                  {owed::CreditControlRow, QStringLiteral("信用额度控制"), flag(creditRefuses),
                   QStringLiteral("1:超出信用额度的销售禁止保存，0:只提示")});
    }

    // Only captions made of the goods word and one of these endings carry the word.
    c.execute(QStringLiteral("UPDATE tblItemClass SET fitemname = ? WHERE fitemclassid = 3"), {goodsWord});
    // The whole caption has to match: going from 货品 to 商品 turns “货品编码” into “商品编码”, while a
    // caption with other text around the word stays.
    for (const char* ending : {"编码", "代码", "名称"}) {
        const QString suffix = QString::fromUtf8(ending);
        const QVariantList words{QString(goodsWord + suffix), QString(oldWord + suffix)};
        c.execute(QStringLiteral("UPDATE tblBillInfoEntry SET fcaption = ? WHERE fcaption = ?"), words);
        c.execute(QStringLiteral("UPDATE tblFindInfoEntry SET fTitleName = ? WHERE fTitleName = ?"), words);
        c.execute(QStringLiteral("UPDATE tblFindInfoEntry2 SET fTitleName = ? WHERE fTitleName = ?"), words);
    }

    // The bill layouts hold the number of places itself, while the query columns below hold a
    // display format built from it.
    c.execute(QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = ? WHERE fFieldName = 'fQty'"), {qtyDecimals});
    c.execute(QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = ? WHERE fFieldName IN ('fPrice', 'fSalePrice')"), {priceDecimals});
    c.execute(QStringLiteral("UPDATE tblFindInfoEntry SET fDataFormat = ? WHERE fFieldName = 'fQty'"),
              {displayFormat(qtyDecimals)});
    c.execute(QStringLiteral("UPDATE tblFindInfoEntry SET fDataFormat = ? WHERE fFieldName = 'fPrice'"),
              {displayFormat(priceDecimals)});
    tx.commit();
}

// Works on its own copy of the session and changes just the members set here; the others keep the
// values passed in.
Session StockParams::appliedTo(Session s) const
{
    s.gIsUpdateBillNo = updateBillNo ? 1 : 0;
    s.intZeroNumber = qtyDecimals;
    s.intPriceNumber = priceDecimals;
    s.gIsAddDelNumber = reuseNumbers ? 1 : 0;
    s.gFPrice1 = purchasePrice ? 1 : 0;
    s.gFPrice4 = inboundPrice ? 1 : 0;
    // Inverted like the stored row: 1 means negative stock is not allowed.
    s.gYXFKC = allowNegative ? 0 : 1;
    s.gItemAllName = goodsWord;
    s.gDefaultStockId = defaultStock;
    return s;
}

QString StockParams::displayFormat(int decimals)
{
    // Zero or negative decimals drop the point as well, so no number ends in a bare one.
    if (decimals < 1)
        return QStringLiteral("#,###");
    return QStringLiteral("#,###.") + QString(decimals, QLatin1Char('#'));
}
