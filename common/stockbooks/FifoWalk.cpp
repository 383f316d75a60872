#include "common/stockbooks/FifoWalk.h"

#include "common/stockbooks/FifoLedger.h"
#include "platform/db/SqlFunctions.h"

#include <algorithm>

namespace FifoWalk {

namespace {

constexpr int Receipt = 1;
constexpr int Issue = 3;
constexpr int Count = 5;

bool belowZero(double qty)
{
    return db::roundHalfAway(qty, 9) < 0;
}

// A line the run does not price moves the stock at the amount it is booked at.
void move(FifoLedger& ledger, const Line& line, int index)
{
    if (line.qty == 0) {
        ledger.receive(0, line.kind == Issue ? -line.amount : line.amount, index);
    } else if (line.kind == Issue) {
        if (line.qty > 0)
            ledger.bookIssue(line.qty, line.amount, index);
        else
            ledger.bookReturn(-line.qty, -line.amount, index);
    } else if (line.qty > 0) {
        ledger.receive(line.qty, line.amount, index);
    } else if (line.kind == Receipt) {
        ledger.sendBack(-line.qty, -line.amount, index);
    } else {
        ledger.lose(-line.qty, -line.amount, index);
    }
}

class Walk {
public:
    Walk(const QList<Line>& lines, int begin, int end, QDate from, double firstPrice)
        : m_lines(lines), m_begin(begin), m_end(end), m_from(from), m_fromDay(from.toJulianDay()), m_ledger(firstPrice)
    {
    }

    Result run(const QList<Balance>& balances)
    {
        for (const Balance& b : balances) {
            move(m_ledger, Line{0, 0, Receipt, 0, b.qty, b.amount}, -1);
            m_qty += b.qty;
        }
        // Before the first line there are only the balance rows, which no run prices: a run may
        // always start there.
        m_safeStart = m_begin < m_end ? m_lines.at(m_begin).day : m_fromDay;
        bool started = false;
        for (int i = m_begin; i < m_end && m_result.refusal.cause == Refusal::None; ++i) {
            const Line& line = m_lines.at(i);
            if (!started && line.day >= m_fromDay) {
                started = true;
                checkStart(i);
            }
            step(line, i);
        }
        if (!started)
            checkStart(m_end);
        if (m_result.refusal.cause == Refusal::None)
            finish();
        return m_result;
    }

private:
    bool priced(const Line& line) const { return line.day >= m_fromDay && costedByRuns(line); }

    void step(const Line& line, int index)
    {
        if (line.day != m_day) {
            m_day = line.day;
            if (!belowZero(m_ledger.quantity()))
                m_safeStart = m_day;
        }
        if (!priced(line)) {
            move(m_ledger, line, index);
        } else if (m_ledger.holdsNegativeValue()) {
            refuseForValue(Refusal::Unsound);
        } else {
            m_handles << std::pair{index, price(line)};
        }
        noteOwing(line, index);
    }

    int price(const Line& line)
    {
        if (line.kind == Count)
            return m_ledger.priceLoss(-line.qty);
        return line.qty > 0 ? m_ledger.priceIssue(line.qty) : m_ledger.priceReturn(-line.qty);
    }

    // The units a range ending below zero lacks are owed by the last outbound line that took the
    // stock below zero; without one, by the last line of another kind that did.
    void noteOwing(const Line& line, int index)
    {
        const double before = m_qty;
        m_qty += line.kind == Issue ? -line.qty : line.qty;
        if (!belowZero(m_qty))
            m_owingIssue = m_owingOther = -1;
        else if (m_qty < before)
            (line.kind == Issue ? m_owingIssue : m_owingOther) = index;
    }

    // The stock when the range starts, after every line before it.
    void checkStart(int firstInRange)
    {
        const double qty = m_ledger.quantity();
        if (firstInRange > m_begin && belowZero(qty))
            refuse(Refusal::StartBelowZero, qty, -1, QDate::fromJulianDay(m_safeStart));
    }

    void finish()
    {
        const double qty = m_ledger.quantity();
        if (belowZero(qty))
            return refuse(Refusal::EndBelowZero, qty, m_owingIssue >= 0 ? m_owingIssue : m_owingOther, m_from);
        if (m_ledger.holdsNegativeValue())
            return refuseForValue(Refusal::Unsound);
        for (const auto& [line, handle] : std::as_const(m_handles)) {
            const double price = FifoLedger::linePrice(m_ledger.cost(handle), m_lines.at(line).qty);
            if (price < 0)
                return refuseForValue(Refusal::NegativePrice);
            m_result.prices << Price{line, price};
        }
        if (m_ledger.holdsValueWithoutUnits())
            m_result.leftover = Leftover{m_ledger.valueWithoutUnits(), m_ledger.valueWithoutUnitsLine()};
        for (const FifoLedger::Layer& layer : m_ledger.layers())
            m_result.layers << Balance{layer.qty, layer.amount};
    }

    // The line to blame is to be mended, and everything after it priced again.
    void refuseForValue(Refusal::Cause cause)
    {
        const int line = m_ledger.oddLine();
        const QDate from = line < 0 ? m_from : std::min(m_from, QDate::fromJulianDay(m_lines.at(line).day));
        refuse(cause, 0, line, from);
    }

    void refuse(Refusal::Cause cause, double qty, int line, QDate costFrom)
    {
        m_result.refusal = Refusal{cause, db::roundHalfAway(qty, 9), line, costFrom};
        m_result.prices.clear();
    }

    const QList<Line>& m_lines;
    const int m_begin;
    const int m_end;
    const QDate m_from;
    const qint64 m_fromDay;
    FifoLedger m_ledger;
    qint64 m_day = 0;
    qint64 m_safeStart = 0;   // the last day that started with no stock owed
    double m_qty = 0;         // the stock after the lines walked so far
    int m_owingIssue = -1;
    int m_owingOther = -1;
    QList<std::pair<int, int>> m_handles;   // each priced line with its handle in the ledger
    Result m_result;
};

} // namespace

bool costedByRuns(const Line& line)
{
    return (line.kind == Issue && line.qty != 0) || (line.kind == Count && line.qty < 0);
}

Result walk(const QList<Balance>& balances, const QList<Line>& lines, int begin, int end, QDate from, double firstPrice)
{
    return Walk(lines, begin, end, from, firstPrice).run(balances);
}

} // namespace FifoWalk
