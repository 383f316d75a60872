/*
 * Finds one entry of basic data by its exact code and copies it into a FoundItem. checkStatement()
 * picks the SQL and its parameters, and takeFound() reads the answer; they are separate so that a
 * caller can send the statement along with others. The overload with a connection simply joins the
 * two, and the one without adds the session's connection and turns an exception into a message.
 * Both halves must get the same `kind` and `classId`, because these decide which columns are
 * selected and then read.
 */
#include "common/mdlStock.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"

namespace mdlStock {

namespace {

// Each of the three texts ends in "fnumber = ", ready for the code expression to be appended. This
// one has the goods view built in and so no class placeholder. Its left joins keep an item that
// has no icitem row or no matching tblItem row.
const QString kGoodsSql = QStringLiteral(
    "SELECT a.fitemid, a.fnumber, a.fname, a.fmodel, a.fUnit, a.fInPrice, a.fOutPrice, "
    "b.fA AS fA1, b.fB AS fB1, b.fC AS fC1, b.fD AS fD1, b.fE AS fE1, b.fF AS fF1, b.fG AS fG1, "
    "b.fH AS fH1, c.fnumber AS fHNumber1, c.fname AS fHName1 "
    "FROM vICItem AS a "
    "LEFT JOIN icitem AS b ON a.fitemid = b.fitemid "
    "LEFT JOIN tblItem AS c ON b.fH = c.fitemid "
    "WHERE a.fislock = 0 AND a.fnumber = ");
const QString kItemSql = QStringLiteral(
    "SELECT fitemid, fnumber, fname FROM tblItem "
    "WHERE fitemclassid = ? AND fisdetail = 1 AND ifnull(fislock, 0) = 0 AND fnumber = ");
const QString kSubTypeSql = QStringLiteral(
    "SELECT fitemid, fnumber, fname FROM tblSubType WHERE fitemclassid = ? AND fnumber = ");

QString textOr(const db::Recordset& rs, const char* field, const QString& fallback)
{
    const QString value = rs.text(QLatin1String(field));
    return value.isEmpty() ? fallback : value;
}

QString required(const db::Recordset& rs, const char* field)
{
    const QString value = rs.text(QLatin1String(field));
    if (value.isEmpty())
        throw db::DbError(QStringLiteral("%1 为空").arg(QLatin1String(field)));
    return value;
}

// Amounts that read as empty become "0" and dates "1900-01-01"; the other texts may stay empty.
void takeGoods(const db::Recordset& rs, FoundItem& found)
{
    const QString zero = QStringLiteral("0");
    const QString noDate = QStringLiteral("1900-01-01");
    found.fmodel = rs.text(QStringLiteral("fmodel"));
    found.fUnit = rs.text(QStringLiteral("fUnit"));
    found.fInPrice = textOr(rs, "fInPrice", zero);
    found.fOutPrice = textOr(rs, "fOutPrice", zero);
    found.fA1 = rs.text(QStringLiteral("fA1"));
    found.fB1 = rs.text(QStringLiteral("fB1"));
    found.fC1 = rs.text(QStringLiteral("fC1"));
    found.fD1 = textOr(rs, "fD1", zero);
    found.fE1 = textOr(rs, "fE1", zero);
    found.fF1 = textOr(rs, "fF1", noDate);
    found.fG1 = textOr(rs, "fG1", noDate);
    found.fH1 = textOr(rs, "fH1", zero);
    found.fHNumber1 = rs.text(QStringLiteral("fHNumber1"));
    found.fHName1 = rs.text(QStringLiteral("fHName1"));
}

} // namespace

db::Connection::Statement checkStatement(int kind, int classId, const QString& numberSql, const QVariantList& numberParams)
{
    // Only an accounting item of class 3 is goods; a lookup list that happens to have class 3 goes
    // to tblSubType.
    if (kind == AccountingItem && classId == GoodsClass)
        return {kGoodsSql + numberSql, numberParams};
    if (kind != AccountingItem && kind != LookupList)
        throw db::DbError(QStringLiteral("未知的查找类型 %1").arg(kind));
    // The class id goes first because its placeholder stands before the appended expression. Class
    // 5 with "?" and {"A01"} gives {5, "A01"}, while goods get {"A01"} alone.
    return {(kind == AccountingItem ? kItemSql : kSubTypeSql) + numberSql, QVariantList{classId} + numberParams};
}

bool takeFound(const db::Recordset& rs, int kind, int classId, FoundItem& found)
{
    if (rs.recordCount() == 0)
        return false;
    // Filled as a copy, so that a throw from required() leaves the caller's `found` as it was. For
    // anything but goods, the goods fields keep the values they came in with.
    FoundItem next = found;
    next.fname = required(rs, "fname");
    next.fnumber = required(rs, "fnumber");
    next.fitemid = required(rs, "fitemid");
    if (kind == AccountingItem && classId == GoodsClass)
        takeGoods(rs, next);
    found = next;
    return true;
}

bool checkItemNumber(db::Connection& connection, int kind, int classId, const QString& number, FoundItem& found)
{
    const db::Connection::Statement check = checkStatement(kind, classId, QStringLiteral("?"), {number});
    return takeFound(connection.query(check.sql, check.params), kind, classId, found);
}

bool checkItemNumber(int kind, int classId, const QString& number, FoundItem& found)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return false;
    try {
        return checkItemNumber(*scope, kind, classId, number, found);
    } catch (const std::exception& e) {
        // A failed lookup and a code that does not exist both return false; only the failure shows
        // a message.
        ui::prompts().message(QString::fromUtf8(e.what()), session().msgTitle, ui::Icon::Critical);
        return false;
    }
}

} // namespace mdlStock
