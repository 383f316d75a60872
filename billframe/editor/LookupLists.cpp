/*
 * Builds and runs the queries behind the lookup popups, and the one exchange that settles a typed
 * code when its cell is left. All the list queries apply the same conditions and text filter and
 * sort by number, which is why the number filled in on leaving agrees with the popup's top row.
 * popupRows chooses between plain entries and goods with stock. checkCode nests its chosen-number
 * query inside later statements, so parameters have to be joined in the order their question marks
 * appear in the SQL.
 */
#include "billframe/editor/LookupLists.h"

#include "billframe/store/StockPosting.h"
#include "common/Session.h"
#include "common/mdlStock.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Connection.h"
#include "platform/report/ValueFormatter.h"

namespace lookuplists {

namespace {

constexpr int GoodsClass = 3;

// Takes the same pattern twice, for number and for name. The parentheses hold the OR together:
// without them a matching name would bring in entries of other classes or locked ones.
const QString kTextMatch =
    QStringLiteral(" AND (fnumber LIKE ?") + db::LikePattern::escape() + QStringLiteral(" OR fname LIKE ?") + db::LikePattern::escape() + QStringLiteral(") ");

QList<QStringList> rowsAsText(const db::Recordset& rs)
{
    QList<QStringList> rows;
    for (const QVariantList& row : rs.rows()) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << rk::ValueFormatter::plainText(value);
        rows << cells;
    }
    return rows;
}

} // namespace

namespace {

// The entries a list draws from, before the typed text narrows them.
QString listSource(int linkKind)
{
    // Both forms take exactly one parameter, the class id, and end in an open WHERE, so callers
    // can append kTextMatch and bind the same values for either kind.
    return linkKind == 1 ? QStringLiteral("SELECT fnumber, fname FROM tblItem WHERE fisdetail = 1 AND ifnull(fislock, 0) = 0 "
                                          "AND fitemclassid = ?")
                         : QStringLiteral("SELECT fnumber, fname FROM tblSubType WHERE fitemclassid = ?");
}

} // namespace

QList<QStringList> entries(db::Connection& connection, int linkKind, int classId, const QString& text)
{
    const QString pattern = db::LikePattern::containing(text);
    return rowsAsText(connection.query(listSource(linkKind) + kTextMatch + QStringLiteral("ORDER BY fnumber LIMIT ?"),
                                       {classId, pattern, pattern, MaxRows}));
}

QString firstListedSql(int linkKind)
{
    // Selects the number alone so that checkCode can use the query as a single value inside
    // coalesce. It shares source, filter and order with entries, so LIMIT 1 gives that list's
    // first row.
    return QStringLiteral("SELECT fnumber FROM (") + listSource(linkKind) + kTextMatch
        + QStringLiteral("ORDER BY fnumber LIMIT 1) AS first");
}

QVariantList firstListedParams(int classId, const QString& text)
{
    const QString pattern = db::LikePattern::containing(text);
    return {classId, pattern, pattern};
}

QList<QStringList> goodsWithStock(db::Connection& connection, const QString& text, int qtyDecimals, int priceDecimals,
                                  bool withCost)
{
    // The left joins keep goods that have no icitem row or no stock: they are listed with an empty
    // model and unit and a quantity of 0.
    const QString pattern = db::LikePattern::containing(text);
    // The stock is summed for the listed goods only, not for every item on each key typed.
    const QString sql = QStringLiteral(
        "WITH a AS (SELECT fnumber, fname, fitemid FROM tblItem WHERE fisdetail = 1 AND ifnull(fislock, 0) = 0 "
        "AND fitemclassid = ?") + kTextMatch + QStringLiteral("ORDER BY fnumber LIMIT ?), "
        "d AS (SELECT fitemid, sum(fqty) AS fqty1, sum(famount) AS famount1 FROM tblTimeStock "
        "WHERE fitemid IN (SELECT fitemid FROM a) GROUP BY fitemid) "
        "SELECT a.fnumber, a.fname, ifnull(b.fmodel, ''), ifnull(b.funit, ''), "
        "round(ifnull(d.fqty1, 0), ?), %1 "
        "FROM a LEFT JOIN icitem AS b ON a.fitemid = b.fitemid LEFT JOIN d ON d.fitemid = a.fitemid "
        "ORDER BY a.fnumber")
        .arg(withCost ? QStringLiteral("round(CASE WHEN ifnull(d.fqty1, 0) = 0 THEN 0 ELSE ifnull(d.famount1, 0) / d.fqty1 END, ?), "
                                       "round(ifnull(d.famount1, 0), 2)")
                      : QStringLiteral("'', ''"));
    // The values follow the question marks through the text: class, both patterns, row limit, then
    // the decimals. The price's rounding mark exists only in the cost form, so its value is added
    // only there. With an amount of 100, a quantity of 3 and 2 decimals the price comes out as
    // 33.33.
    QVariantList params{GoodsClass, pattern, pattern, MaxRows, qtyDecimals};
    if (withCost)
        params << priceDecimals;
    return rowsAsText(connection.query(sql, params));
}

QList<QStringList> popupRows(db::Connection& connection, int linkKind, int classId, const QString& text,
                             int qtyDecimals, int priceDecimals, bool withCost)
{
    if (linkKind == 1 && classId == GoodsClass)
        return goodsWithStock(connection, text, qtyDecimals, priceDecimals, withCost);
    return entries(connection, linkKind, classId, text);
}

QStringList popupHeadings(int linkKind, int classId)
{
    // Uses the same test as popupRows, and the two must change together. Seven headings fit the
    // seven columns of goodsWithStock, which keeps price and amount as empty cells when cost is
    // withheld.
    if (linkKind == 1 && classId == GoodsClass)
        return {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("规格型号"), QStringLiteral("计量单位"),
                QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")};
    return {QStringLiteral("代码"), QStringLiteral("名称")};
}

namespace {

// The number of the goods item that carries `typed` as its barcode, where goods carry one.
const QString kBarcodeNumber = QStringLiteral("SELECT fnumber FROM icitem WHERE fbarcode = ? AND fbarcode <> ''");

bool barcodesFor(int linkKind, int classId)
{
    return linkKind == mdlStock::AccountingItem && classId == mdlStock::GoodsClass && session().allKinds();
}

} // namespace

CodeAnswer checkCode(db::Connection& connection, int linkKind, int classId, const QString& typed, bool withList,
                     bool withCost, FoundItem& found)
{
    // What the cell is to hold in place of the text: a barcode's goods item before the
    // popup's first entry. None asked: the text itself.
    QString chosenSql;
    QVariantList chosenParams;
    if (withList) {
        chosenSql = firstListedSql(linkKind);
        chosenParams = firstListedParams(classId, typed);
    }
    const bool barcodes = barcodesFor(linkKind, classId);
    if (barcodes) {
        // coalesce takes the barcode's number first and falls back to the popup's first entry when
        // no goods item carries the barcode.
        chosenSql = chosenSql.isEmpty() ? kBarcodeNumber : QStringLiteral("SELECT coalesce((%1), (%2))").arg(kBarcodeNumber, chosenSql);
        // Goes to the front because the barcode's question mark now precedes those of the list
        // query.
        chosenParams.prepend(typed.trimmed());
    }
    QList<db::Connection::Statement> statements;
    QString numberSql = QStringLiteral("?");
    QVariantList numberParams{typed.trimmed()};
    if (!chosenSql.isEmpty()) {
        statements << db::Connection::Statement{chosenSql, chosenParams};
        // Later statements work out the number inside the set instead of waiting for the first
        // answer, which keeps everything in one exchange. Typing 12 in goods class 3 with both
        // list and barcodes binds 12, 3, pattern, pattern, 12, the last being the fallback to the
        // typed text.
        numberSql = QStringLiteral("coalesce((%1), ?)").arg(chosenSql);
        numberParams = chosenParams + numberParams;
    }
    // Asked separately, since the chosen number alone does not tell whether it came from the
    // barcode or from the list.
    if (barcodes)
        statements << db::Connection::Statement{kBarcodeNumber, {typed.trimmed()}};
    statements << mdlStock::checkStatement(linkKind, classId, numberSql, numberParams);
    const bool cost = withCost && linkKind == mdlStock::AccountingItem && classId == mdlStock::GoodsClass;
    if (cost)
        statements << StockPosting::unitCostOfCode(numberSql, numberParams);
    // The answers are read back by position, so the conditions below must repeat, in the same
    // order, those under which the statements were added.
    const QList<db::Recordset> answers = connection.queryAll(statements);
    CodeAnswer answer;
    int next = 0;
    if (!chosenSql.isEmpty()) {
        const db::Recordset& listed = answers.at(next++);
        // With barcodes the coalesce query returns a row even when nothing matched; its null value
        // then reads as an empty string, the same as no row.
        if (listed.recordCount() > 0)
            answer.listed = listed.rows().first().value(0).toString();
    }
    if (barcodes)
        answer.byBarcode = answers.at(next++).recordCount() > 0;
    answer.known = mdlStock::takeFound(answers.at(next++), linkKind, classId, found);
    if (cost)
        answer.stockCost = answers.at(next).recordCount() > 0 ? answers.at(next).rows().first().value(0).toDouble() : 0.0;
    return answer;
}

} // namespace lookuplists
