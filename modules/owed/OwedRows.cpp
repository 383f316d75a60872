/*
 * Turns the engine's figures into the text rows of the statement, summary, ageing and payment
 * grids, and reads the age bands an operator types. Each row builder adds its detail rows first
 * and fills the total row last, by fixed cell positions, so a column added to a row must be added
 * to the total's size and indexes too. rowKey and keyOf are a pair: one writes column 0 of a
 * statement row, the other reads it back.
 */
#include "modules/owed/OwedRows.h"

#include "modules/owed/SettlementPlan.h"
#include "platform/ui/input/NumberText.h"

#include <QRegularExpression>

namespace owedrows {

namespace {

// An amount as a cell keeps it, to the cent; "" for no movement where `blankZero`.
QString amount(double value, bool blankZero = false)
{
    // Zero is judged in cents, not on the double: -0.004 counts as no movement and cannot show as
    // "-0.00". 1234.5 becomes "1234.50", while a zero that is not blanked is "0".
    const qint64 cents = settlementplan::cents(value);
    if (cents == 0)
        return blankZero ? QString() : QStringLiteral("0");
    return QString::number(double(cents) / 100, 'f', 2);
}

} // namespace

QString rowKey(int kind, qint64 id)
{
    return QStringLiteral("%1:%2").arg(kind).arg(id);
}

std::pair<int, qint64> keyOf(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char(':'));
    // "2:120" gives {2, 120}. The empty key of the opening row splits into a single part and ends
    // here.
    if (parts.size() != 2)
        return {0, 0};
    return {parts.at(0).toInt(), parts.at(1).toLongLong()};
}

ReportRows statementRows(const owed::OwedReports::Statement& s, const QDate& from)
{
    ReportRows out;
    out.rows << QStringList{QString(), from.toString(Qt::ISODate), QString(), QStringLiteral("期初余额"), QString(), QString(),
                            amount(s.opening)};
    double increase = 0;
    double decrease = 0;
    for (const owed::OwedReports::StatementRow& r : s.rows) {
        out.rows << QStringList{rowKey(r.kind, r.id), r.date.toString(Qt::ISODate), r.billNo, r.summary, amount(r.increase, true),
                                amount(r.decrease, true), amount(r.balance)};
        increase += r.increase;
        decrease += r.decrease;
    }
    // Seven cells, as in the rows above; the caption cell is then overwritten with the period's
    // own wording.
    QStringList& total = out.appendTotal(7, 3);
    total[3] = QStringLiteral("本期合计");
    total[4] = amount(increase, true);
    total[5] = amount(decrease, true);
    // The closing balance is the engine's figure; it is not recomputed from the opening and the
    // two sums.
    total[6] = amount(s.closing);
    return out;
}

ReportRows summaryRows(const QList<owed::OwedReports::SummaryRow>& rows)
{
    ReportRows out;
    double sums[4] = {};
    for (const owed::OwedReports::SummaryRow& r : rows) {
        const double figures[4] = {r.opening, r.increase, r.decrease, r.closing};
        QStringList cells{QString::number(r.partnerId), r.number, r.name};
        for (int i = 0; i < 4; ++i) {
            cells << amount(figures[i], true);
            // Sums add the unrounded figures and are rounded once, when the total row is written.
            sums[i] += figures[i];
        }
        out.rows << cells;
    }
    QStringList& total = out.appendTotal(7, 1);
    for (int i = 0; i < 4; ++i)
        total[3 + i] = amount(sums[i], true);
    return out;
}

ReportRows ageingRows(const owed::OwedReports::Ageing& a)
{
    ReportRows out;
    // Parties and the total share this layout, so their figures stay in the same columns; the
    // total passes an empty id.
    const auto cells = [](const owed::OwedReports::AgeingRow& r, const QString& id) {
        QStringList c{id, r.number, r.name};
        for (double band : r.bands)
            c << amount(band, true);
        c << amount(r.onAccount, true) << amount(r.balance, true);
        return c;
    };
    for (const owed::OwedReports::AgeingRow& r : a.rows)
        out.rows << cells(r, QString::number(r.partnerId));
    // Bands 30,60,90 give 3 + 6 = 9 cells: key, code, name, four bands, on account and balance.
    QStringList& total = out.appendTotal(int(a.bandEnds.size()) + 6, 1);
    QStringList totals = cells(a.total, QString());
    // Replacing the whole row would lose the caption appendTotal put in cell 1, so it is carried
    // over first.
    totals[1] = total[1];
    totals[2].clear();
    total = totals;
    return out;
}

ReportRows paymentRows(const QList<owed::PaymentStore::PaymentHead>& payments)
{
    ReportRows out;
    double sums[3] = {};
    for (const owed::PaymentStore::PaymentHead& p : payments) {
        // Both figures are rounded to cents before subtracting, so 100.10 less 33.40 is exactly
        // 6670 cents and leaves no stray fraction.
        const double ahead = double(settlementplan::cents(p.amount) - settlementplan::cents(p.settled)) / 100;
        out.rows << QStringList{QString::number(p.id), p.date.toString(Qt::ISODate), p.billNo, p.partnerNumber, p.partnerName,
                                amount(p.amount), p.accountName, amount(p.settled, true), amount(ahead, true),
                                p.status == 1 ? QStringLiteral("已审核") : QStringLiteral("未审核"), p.note};
        sums[0] += p.amount;
        sums[1] += p.settled;
        sums[2] += ahead;
    }
    QStringList& total = out.appendTotal(11, 1);
    total[5] = amount(sums[0], true);
    total[7] = amount(sums[1], true);
    total[8] = amount(sums[2], true);
    return out;
}

QList<int> parseBands(const QString& typed, QString* problem)
{
    // The full-width comma and the enumeration comma both count as separators. Empty parts are
    // skipped below, so "30,,60," reads as 30,60.
    const QString plain = ui::numbertext::plain(typed).replace(QChar(0xFF0C), QLatin1Char(',')).replace(QChar(0x3001), QLatin1Char(','));
    QList<int> ends;
    const QString refusal = QStringLiteral("账龄分段“%1”无法识别。请输入由小到大的天数，用逗号隔开，如 30,60,90。").arg(typed.trimmed());
    for (const QString& part : plain.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int days = part.trimmed().toInt(&ok);
        // Each end must be greater than the one before: "30,30" and "60,30" are refused as a
        // whole, and no partial list is returned.
        if (!ok || days < 1 || days > 36500 || (!ends.isEmpty() && days <= ends.last())) {
            *problem = refusal;
            return {};
        }
        ends << days;
    }
    // Nothing but separators, or more than ten ends, is refused too. Callers can therefore take an
    // empty list as the sign of failure.
    if (ends.isEmpty() || ends.size() > 10) {
        *problem = refusal;
        return {};
    }
    problem->clear();
    return ends;
}

QString bandsText(const QList<int>& bandEnds)
{
    QStringList parts;
    for (int end : bandEnds)
        parts << QString::number(end);
    return parts.join(QLatin1Char(','));
}

} // namespace owedrows
