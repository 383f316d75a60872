/*
 * Builds the statement, summary and ageing figures in memory from one OwedLedger::read up to the
 * report's last date. Bills add to what is owed and payments take from it, and the start date only
 * decides whether a movement goes into the opening figure or is shown. Ageing also uses the
 * settlement rows, to split the same balance between open bills by age and money on account.
 * Per-party rows are gathered in a hash, and inCodeOrder then sorts, names and filters them.
 */
#include "common/owed/OwedReports.h"

#include "common/owed/OwedLedger.h"

#include <algorithm>

namespace owed::OwedReports {

using OwedLedger::cents;

namespace {

// The change a movement makes to what is owed: a bill raises it, a payment lowers it.
double change(const OwedLedger::Movement& m)
{
    // Amounts keep their own sign, so a red bill of -50 lowers the balance by 50 without a case of
    // its own.
    return m.payment() ? -m.amount : m.amount;
}

// A red bill is goods sent back: 退货.
QString summaryOf(const OwedLedger::Movement& m, Side side)
{
    const QString bill = side == Side::Receivable ? QStringLiteral("销售出库单") : QStringLiteral("采购入库单");
    // The sign is looked at only for bills; a payment with a negative amount still gets the
    // payment's name.
    const QString name = m.payment() ? paymentName(side) : m.amount < 0 ? QStringLiteral("退货") : bill;
    return m.note.trimmed().isEmpty() ? name : name + QStringLiteral("：") + m.note.trimmed();
}

// The rows `rows` of the parties whose codes lie from `codeFrom` to `codeTo`, by code, named.
template <class Row>
QList<Row> inCodeOrder(const OwedLedger::Ledger& ledger, const QHash<qint64, Row>& rows, const QString& codeFrom, const QString& codeTo)
{
    // A hash has no order of its own, so the ids are sorted by code without regard to case, and by
    // id where codes are equal, which keeps the order the same from run to run. Row needs the
    // fields number and name, which are filled here because the range test reads the code.
    QList<qint64> ids = rows.keys();
    std::sort(ids.begin(), ids.end(), [&ledger](qint64 a, qint64 b) {
        const int byNumber = ledger.parties.value(a).number.compare(ledger.parties.value(b).number, Qt::CaseInsensitive);
        return byNumber != 0 ? byNumber < 0 : a < b;
    });
    QList<Row> named;
    for (qint64 id : ids) {
        Row row = rows.value(id);
        row.number = ledger.parties.value(id).number;
        row.name = ledger.parties.value(id).name;
        if (OwedLedger::inCodeRange(row.number, codeFrom, codeTo))
            named << row;
    }
    return named;
}

} // namespace

Statement statement(db::Connection& c, Side side, qint64 partnerId, const QDate& from, const QDate& to)
{
    const OwedLedger::Ledger ledger = OwedLedger::read(c, side, to, partnerId);
    Statement result;
    double balance = cents(ledger.openings.value(partnerId));
    result.opening = balance;
    // Relies on the movements coming in date order, since both the opening and each row take the
    // running balance at that point. With an opening of 100, a bill of 50 before `from` and a
    // payment of 30 after it, the opening becomes 150 and the row shows 30 paid and a balance of
    // 120. An invalid `from` makes every movement a row.
    for (const OwedLedger::Movement& m : ledger.movements) {
        balance = cents(balance + change(m));
        if (from.isValid() && m.date < from)
            result.opening = balance;
        else
            result.rows << StatementRow{m.date, m.kind, m.id, m.billNo, summaryOf(m, side), m.payment() ? 0 : m.amount,
                                        m.payment() ? m.amount : 0, balance};
    }
    result.closing = balance;
    return result;
}

QList<SummaryRow> summary(db::Connection& c, Side side, const QDate& from, const QDate& to, const QString& codeFrom,
                          const QString& codeTo)
{
    const OwedLedger::Ledger ledger = OwedLedger::read(c, side, to);
    QHash<qint64, SummaryRow> rows;
    // Creates the party's row on first use. The reference is good only until the next insertion
    // into `rows`, so it must not be held across another call.
    const auto rowOf = [&](qint64 id) -> SummaryRow& {
        SummaryRow& row = rows[id];
        row.partnerId = id;
        return row;
    };
    for (auto it = ledger.openings.cbegin(); it != ledger.openings.cend(); ++it)
        rowOf(it.key()).opening += it.value();
    for (const OwedLedger::Movement& m : ledger.movements) {
        SummaryRow& row = rowOf(m.partnerId);
        if (from.isValid() && m.date < from)
            row.opening += change(m);
        else if (m.payment())
            row.decrease += m.amount;
        else
            row.increase += m.amount;
    }
    QList<SummaryRow> result;
    for (SummaryRow row : inCodeOrder(ledger, rows, codeFrom, codeTo)) {
        row.opening = cents(row.opening);
        row.increase = cents(row.increase);
        row.decrease = cents(row.decrease);
        // Worked out from the rounded figures, so that the printed row adds up.
        row.closing = cents(row.opening + row.increase - row.decrease);
        // A party that owed 100 and paid 100 closes at 0 but stays listed; one with four zeros is
        // left out.
        if (row.opening != 0 || row.increase != 0 || row.decrease != 0 || row.closing != 0)
            result << row;
    }
    return result;
}

namespace {

int bandOf(const QList<int>& bandEnds, qint64 age)
{
    // With ends 30, 60 and 90, age 30 stops at band 0, 31 at band 1 and 91 at band 3, one past the
    // last end, which is why the band lists hold one more element than `bandEnds`. A negative age
    // also falls in band 0.
    int band = 0;
    while (band < bandEnds.size() && age > bandEnds.at(band))
        ++band;
    return band;
}

} // namespace

Ageing ageing(db::Connection& c, Side side, const QDate& asOf, const QList<int>& bandEnds, const QString& codeFrom,
              const QString& codeTo)
{
    // Each settled amount is moved, not lost: it comes off the bill and is added back to the
    // payment's money on account. A bill of 100 and a payment of 80 with 60 set against the bill
    // leave 40 in a band and -80 + 60 = -20 on account, and the balance of 20 equals 100 - 80.
    const OwedLedger::Ledger ledger = OwedLedger::read(c, side, asOf);
    // What stays open on each bill counted, and on each opening balance, after what the payments
    // set against it; the rest of the payments is on account.
    QHash<qint64, double> settledOn;
    QHash<qint64, double> settledOnOpening;   // by party
    QHash<qint64, qint64> partyOfPayment;
    // Bills in the ledger up to `asOf`. A settlement of a bill outside it must not reduce
    // anything, so that part of the payment stays on account.
    QHash<qint64, bool> counted;
    for (const OwedLedger::Movement& m : ledger.movements) {
        if (m.payment())
            partyOfPayment.insert(m.id, m.partnerId);
        else
            counted.insert(m.id, true);
    }
    for (const OwedLedger::Settled& s : ledger.settled) {
        if (s.billId == 0)
            settledOnOpening[partyOfPayment.value(s.paymentId)] += s.amount;
        else if (counted.contains(s.billId))
            settledOn[s.billId] += s.amount;
    }
    QHash<qint64, AgeingRow> rows;
    const auto rowOf = [&](qint64 id) -> AgeingRow& {
        AgeingRow& row = rows[id];
        row.partnerId = id;
        if (row.bands.isEmpty())
            row.bands = QList<double>(bandEnds.size() + 1, 0.0);
        return row;
    };
    // What is left open of a credit (a red bill, an opening paid ahead) is money on account, never
    // of an age.
    const auto age = [&](AgeingRow& row, const QDate& date, double open) {
        // Tested after cents, so a tiny negative remainder of a settled bill is not taken for a
        // credit; a red bill of -50 with nothing set against it puts -50 on account.
        if (cents(open) < 0)
            row.onAccount += open;
        else
            row.bands[bandOf(bandEnds, date.daysTo(asOf))] += open;
    };
    for (auto it = ledger.openings.cbegin(); it != ledger.openings.cend(); ++it)
        age(rowOf(it.key()), ledger.openingDateOf(it.key()), it.value() - settledOnOpening.value(it.key()));
    for (const OwedLedger::Movement& m : ledger.movements) {
        AgeingRow& row = rowOf(m.partnerId);
        // The whole payment goes on account first; the loop over the settlements below gives back
        // what was set against a bill or an opening.
        if (m.payment())
            row.onAccount -= m.amount;
        else
            age(row, m.date, m.amount - settledOn.value(m.id));
    }
    // The condition must match what was taken off above, or the balance would no longer equal
    // openings plus bills minus payments. A row against an opening counts only if the party has
    // one. A row that uses earlier money on account is passed over: a payment of 80 that settles
    // 100 of bills leaves -80 + 100 = 20, which uses up 20 of the earlier credit.
    for (const OwedLedger::Settled& s : ledger.settled)
        if (s.billId == 0 ? ledger.openings.contains(partyOfPayment.value(s.paymentId)) : counted.contains(s.billId))
            rowOf(partyOfPayment.value(s.paymentId)).onAccount += s.amount;
    Ageing result;
    result.bandEnds = bandEnds;
    result.total.bands = QList<double>(bandEnds.size() + 1, 0.0);
    for (AgeingRow row : inCodeOrder(ledger, rows, codeFrom, codeTo)) {
        bool any = false;
        for (int i = 0; i < row.bands.size(); ++i) {
            // Rounded before it is added to the total, so the total line agrees with the sum of
            // the rows shown above it.
            row.bands[i] = cents(row.bands.at(i));
            result.total.bands[i] += row.bands.at(i);
            any = any || row.bands.at(i) != 0;
        }
        row.onAccount = cents(row.onAccount);
        double balance = row.onAccount;
        for (double band : row.bands)
            balance += band;
        row.balance = cents(balance);
        if (!any && row.onAccount == 0)
            continue;
        result.total.onAccount += row.onAccount;
        result.total.balance += row.balance;
        result.rows << row;
    }
    for (double& band : result.total.bands)
        band = cents(band);
    result.total.onAccount = cents(result.total.onAccount);
    result.total.balance = cents(result.total.balance);
    result.total.name = QStringLiteral("合计");
    return result;
}

QStringList bandCaptions(const QList<int>& bandEnds)
{
    QStringList captions;
    // Each band starts the day after the previous end. The last caption repeats the last end,
    // though its band begins a day later; without any ends there is the single caption 0天以上.
    int from = 0;
    for (int end : bandEnds) {
        captions << QStringLiteral("%1-%2天").arg(from).arg(end);
        from = end + 1;
    }
    captions << QStringLiteral("%1天以上").arg(bandEnds.isEmpty() ? 0 : bandEnds.last());
    return captions;
}

} // namespace owed::OwedReports
