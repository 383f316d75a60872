/*
 * Holds the queries for open items and for credit owed once, with named places such as :side, and
 * adapts them to two ways of running. bound turns the names into question marks with a matching
 * parameter list, while functionBodies turns them into $1, $2 and so on for function bodies. A
 * change to a query thus reaches both, and has to stay valid in both.
 */
#include "common/owed/OwedRules.h"

#include <QRegularExpression>

namespace owed::OwedRules {

namespace {

// Takes any colon followed by lower-case letters as a place, so the queries must keep such text
// out of literals and write CAST rather than a double-colon cast.
const QRegularExpression& valueName()
{
    static const QRegularExpression name(QStringLiteral(":([a-z]+)"));
    return name;
}

// The payments of the party's side and party but the one being changed.
const QString kPayments = QStringLiteral(
    "SELECT p.finterid FROM tblPayment AS p WHERE p.ftrantype = CASE :side WHEN 1 THEN 10 ELSE 11 END "
    "AND p.fpartnerid = :party AND p.finterid <> :except");

} // namespace

// Lists the opening balance as item 0, each checked, uncancelled bill under its id, and money on
// account as item -1 with a negative amount. Settled counts rows of unchecked payments too, and
// wholly settled bills are still returned. On account, a checked payment gives its amount less
// what it set against other items, an unchecked one only its own -1 rows: 100 with 60 on a bill
// leaves 40, and an unchecked -10 brings that to 30, listed as -30.
QString openItemsSql()
{
    return QStringLiteral(
               "SELECT i.item, i.billno, i.fdate, i.kind, i.amount, "
               "round((SELECT total(s.famount) FROM tblPaymentEntry AS s WHERE s.fbillid = i.item AND s.finterid IN (%1)), 2) AS settled, "
               "i.place FROM (SELECT CAST(0 AS BIGINT) AS item, CAST('期初余额' AS TEXT) AS billno, CAST(NULL AS TEXT) AS fdate, "
               "CAST(0 AS INTEGER) AS kind, o.amount, 0 AS place FROM "
               "(SELECT round(total(b.famount), 2) AS amount FROM tblOwedBal AS b "
               "WHERE b.fitemclassid = :side AND b.fpartnerid = :party AND b.ftypeid = 0) AS o WHERE o.amount <> 0 "
               "UNION ALL SELECT CAST(h.finterid AS BIGINT), CAST(h.fbillno AS TEXT), CAST(h.fdate AS TEXT), CAST(h.ftrantype AS INTEGER), "
               "round((SELECT total(CASE :side WHEN 1 THEN e.famountTax ELSE e.famount END) FROM icstockbillentry AS e "
               "WHERE e.finterid = h.finterid), 2), 1 FROM icstockbill AS h "
               "WHERE h.ftrantype = CASE :side WHEN 1 THEN 4 ELSE 1 END AND CASE :side WHEN 1 THEN h.fcustomerid ELSE h.fsupplyid END = :party "
               "AND h.fstatus <> 0 AND h.fcancellation = 0) AS i "
               "UNION ALL SELECT CAST(-1 AS BIGINT), CAST('' AS TEXT), CAST(NULL AS TEXT), CAST(0 AS INTEGER), -a.rest, "
               "CAST(0 AS DOUBLE PRECISION), 2 "
               "FROM (SELECT round(total(CASE WHEN p.fstatus <> 0 THEN p.famount - (SELECT total(s.famount) FROM tblPaymentEntry AS s "
               "WHERE s.finterid = p.finterid AND s.fbillid <> -1) ELSE (SELECT total(s.famount) FROM tblPaymentEntry AS s "
               "WHERE s.finterid = p.finterid AND s.fbillid = -1) END), 2) AS rest FROM tblPayment AS p WHERE p.finterid IN (%1)) AS a "
               "WHERE a.rest <> 0 ORDER BY place, fdate, item")
        .arg(kPayments);
}

// Unchecked bills count as owed but unchecked payments do not reduce it: an opening of 100, bills
// of 50 checked and 30 unchecked, and a checked payment of 40 give 140. The bill :except is left
// out only while it is itself unchecked.
QString creditOwedSql()
{
    return QStringLiteral(
        "SELECT round((SELECT total(b.famount) FROM tblOwedBal AS b WHERE b.fitemclassid = 1 AND b.fpartnerid = :customer AND b.ftypeid = 0) "
        "+ (SELECT total(e.famountTax) FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
        "WHERE h.ftrantype = 4 AND h.fcustomerid = :customer AND h.fcancellation = 0 AND (h.fstatus <> 0 OR h.finterid <> :except)) "
        "- (SELECT total(p.famount) FROM tblPayment AS p WHERE p.ftrantype = 10 AND p.fpartnerid = :customer AND p.fstatus <> 0), 2)");
}

db::Connection::Statement bound(const QString& sql, const QStringList& names, const QVariantList& values)
{
    db::Connection::Statement statement;
    QString text;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = valueName().globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += sql.mid(from, m.capturedStart() - from) + QLatin1Char('?');
        // Adds a value for each occurrence, as question marks are matched by position: side,
        // party, side with values 1 and 7 gives 1, 7, 1. A name missing from `names` is bound as
        // an invalid QVariant.
        statement.params << values.value(names.indexOf(m.captured(1)));
        from = m.capturedEnd();
    }
    statement.sql = text + sql.mid(from);
    return statement;
}

QString asFunctionBody(QString sql, const QStringList& names)
{
    // Plain text replacement in list order, so no name may begin with an earlier one: after party,
    // a name partyid would end up as $2id.
    for (int i = 0; i < names.size(); ++i)
        sql.replace(QLatin1Char(':') + names.at(i), QStringLiteral("$%1").arg(i + 1));
    return sql;
}

QList<QPair<QString, QString>> functionBodies()
{
    // The order of the names fixes the numbers, side $1, party $2 and except $3, so a function's
    // parameters must be declared in the same order.
    return {{QStringLiteral("/*owed-open-items*/"),
             asFunctionBody(openItemsSql(), {QStringLiteral("side"), QStringLiteral("party"), QStringLiteral("except")})},
            {QStringLiteral("/*owed-credit-owed*/"), asFunctionBody(creditOwedSql(), {QStringLiteral("customer"), QStringLiteral("except")})}};
}

} // namespace owed::OwedRules
