#include "platform/db/file/FigureBounds.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace db::FigureBounds {

namespace {

// Only a line this large can take a bill's totals past the bound in fewer than a million
// lines: the bill's lines are summed only then, so an ordinary save pays nothing for it.
const QString kLargeLine = QStringLiteral("1e9");

QString raise(const QString& words)
{
    return QStringLiteral("SELECT RAISE(ABORT, '%1');").arg(words);
}

QString finerThan(const QStringList& columns)
{
    QStringList tests;
    for (const QString& column : columns)
        tests << QStringLiteral("(NEW.%1 <> 0 AND abs(NEW.%1) < %2)").arg(column, finest());
    return tests.join(QStringLiteral(" OR "));
}

// Whether a bill's line takes one of the bill's sums of `columns` past the bound: summed only for
// a large line.
QString billTotals(const QStringList& columns)
{
    QStringList large;
    QStringList sums;
    for (const QString& column : columns) {
        large << QStringLiteral("abs(NEW.%1) >= %2").arg(column, kLargeLine);
        sums << QStringLiteral("total(abs(e.%1)) > 1e15").arg(column);
    }
    return QStringLiteral("(%1) AND (SELECT %2 FROM main.icstockbillentry AS e WHERE e.finterid = NEW.finterid)")
        .arg(large.join(QStringLiteral(" OR ")), sums.join(QStringLiteral(" OR ")));
}

} // namespace

QString beyond()
{
    return QStringLiteral("这次的操作会使库存或单据合计的数量、金额超出 10^15，超出了本程序能准确记账的范围，没有保存。"
                          "请改正数量和金额，或把单据分成几张后再做。");
}

QString finest()
{
    return QStringLiteral("1e-9");
}

QString finerThanKept()
{
    return QStringLiteral("数量、单价或金额不为 0 却小于 10^-9，比本程序保存的小数位更细，这次的操作没有保存。请改正后再保存。");
}

QString fileTriggers(Connection& set)
{
    QString script;
    const auto trigger = [&script](const QString& name, const QString& when, const QString& table, const QString& test,
                                   const QString& words) {
        script += QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 %2 ON main.%3 WHEN %4 BEGIN %5 END;\n")
                      .arg(name, when, table, test, raise(words));
    };
    const QString stock = QStringLiteral("NOT (abs(NEW.fqty) <= 1e15 AND abs(NEW.famount) <= 1e15)");
    trigger(QStringLiteral("bound_stock_added"), QStringLiteral("BEFORE INSERT"), QStringLiteral("tblTimeStock"), stock, beyond());
    trigger(QStringLiteral("bound_stock_moved"), QStringLiteral("BEFORE UPDATE OF fqty, famount"), QStringLiteral("tblTimeStock"),
            stock, beyond());
    if (set.tableExists(QStringLiteral("tblWarehouseStock"))) {
        const QString place = QStringLiteral("NOT (abs(NEW.fqty) <= 1e15)");
        trigger(QStringLiteral("bound_place_added"), QStringLiteral("BEFORE INSERT"), QStringLiteral("tblWarehouseStock"), place,
                beyond());
        trigger(QStringLiteral("bound_place_moved"), QStringLiteral("BEFORE UPDATE OF fqty"), QStringLiteral("tblWarehouseStock"), place,
                beyond());
    }
    // A sale's selling amounts (销售金额) are held as its amounts are; a set written before sales
    // kept them has no such column.
    const bool selling = set.columnExists(QStringLiteral("icstockbillentry"), QStringLiteral("famountTax"));
    const QStringList summed = selling ? QStringList{QStringLiteral("fqty"), QStringLiteral("famount"), QStringLiteral("famountTax")}
                                       : QStringList{QStringLiteral("fqty"), QStringLiteral("famount")};
    trigger(QStringLiteral("bound_bill_lines"), QStringLiteral("AFTER INSERT"), QStringLiteral("icstockbillentry"), billTotals(summed),
            beyond());
    trigger(QStringLiteral("bound_bill_changed"), QStringLiteral("AFTER UPDATE OF %1, finterid").arg(summed.join(QStringLiteral(", "))),
            QStringLiteral("icstockbillentry"), billTotals(summed), beyond());
    // What an operator types; figures the program works out later (costs, balances) are its own.
    const QStringList lineFigures{QStringLiteral("fqty"), QStringLiteral("fprice"), QStringLiteral("famount")};
    trigger(QStringLiteral("bound_line_places"), QStringLiteral("BEFORE INSERT"), QStringLiteral("icstockbillentry"),
            finerThan(lineFigures), finerThanKept());
    // A set written before sales kept their prices gains the column at log-in, and the bound then.
    if (set.columnExists(QStringLiteral("icstockbillentry"), QStringLiteral("fSalePrice")))
        trigger(QStringLiteral("bound_sale_price_places"), QStringLiteral("BEFORE INSERT"), QStringLiteral("icstockbillentry"),
                finerThan({QStringLiteral("fSalePrice")}), finerThanKept());
    trigger(QStringLiteral("bound_initial_places"), QStringLiteral("BEFORE INSERT"), QStringLiteral("tblStockBal"),
            QStringLiteral("NEW.fyear IS NULL AND (%1)").arg(finerThan(lineFigures)), finerThanKept());
    if (set.tableExists(QStringLiteral("tblCustomerPrice")))
        trigger(QStringLiteral("bound_price_places"), QStringLiteral("BEFORE INSERT"), QStringLiteral("tblCustomerPrice"),
                finerThan({QStringLiteral("fprice")}), finerThanKept());
    trigger(QStringLiteral("bound_pick_places"), QStringLiteral("BEFORE INSERT"), QStringLiteral("tblItemInput"),
            finerThan({QStringLiteral("fqty")}), finerThanKept());
    return script;
}

bool isRefusal(const QString& engineText)
{
    return engineText == beyond() || engineText == finerThanKept();
}

} // namespace db::FigureBounds
