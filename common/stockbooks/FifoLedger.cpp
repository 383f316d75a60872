#include "common/stockbooks/FifoLedger.h"

#include "platform/db/SqlFunctions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Quantities closer than this are the same: sums of decimals such as 0.1 + 0.2 - 0.3 leave
// crumbs that are not stock.
constexpr double kNoQty = 1e-9;

} // namespace

double FifoLedger::Debt::unitPrice() const
{
    return settledQty > kNoQty ? settledAmount / settledQty : fallback;
}

FifoLedger::FifoLedger(double firstPrice) : m_lastPrice(firstPrice) {}

void FifoLedger::receive(double qty, double amount, int line)
{
    if (qty <= kNoQty) {
        spread(amount, line);
    } else {
        m_lastPrice = amount / qty;
        if (amount < -kNoValue)
            m_suspect = m_oddLine = line;
        bringIn({qty, amount}, false);
    }
    review(line);
}

void FifoLedger::bookIssue(double qty, double amount, int line)
{
    m_issued << bookOut(qty, amount, true, line);
}

void FifoLedger::bookReturn(double qty, double amount, int line)
{
    const QList<Piece> back = takeBack(qty);
    double cost = 0;
    for (const Piece& p : back) {
        cost += pieceCost(p);
        putBack(p);
    }
    spread(amount - cost, line);
    review(line);
}

void FifoLedger::sendBack(double qty, double amount, int line)
{
    bookOut(qty, amount, false, line);
}

void FifoLedger::lose(double qty, double amount, int line)
{
    bookOut(qty, amount, true, line);
}

int FifoLedger::priceIssue(double qty)
{
    const int priced = takePriced(qty);
    QList<Piece> issued = m_priced.at(priced);
    // A return brings back what the line was written with, as it would from a booked line.
    if (const std::optional<double> written = settle({priced, qty, 1}); written) {
        const double cost = this->cost(priced);
        for (Piece& p : issued)
            p.amount = cost != 0 ? p.amount * *written / cost : *written * p.qty / qty;
    }
    m_issued << issued;
    review(-1);
    return priced;
}

int FifoLedger::priceLoss(double qty)
{
    const int priced = takePriced(qty);
    settle({priced, qty, 1});
    review(-1);
    return priced;
}

int FifoLedger::priceReturn(double qty)
{
    const QList<Piece> back = takeBack(qty);
    for (const Piece& p : back)
        putBack(p);
    m_priced << back;
    const int priced = int(m_priced.size()) - 1;
    settle({priced, qty, -1});
    review(-1);
    return priced;
}

double FifoLedger::cost(int priced) const
{
    double cost = 0;
    for (const Piece& p : m_priced.at(priced))
        cost += pieceCost(p);
    return cost;
}

double FifoLedger::linePrice(double cost, double qty)
{
    return db::roundHalfAway(cost / std::abs(qty), 9);
}

double FifoLedger::lineAmount(double qty, double price)
{
    return db::roundHalfAway(qty * price, 2);
}

// Units out of the layers for a priced line, those lacking owed.
int FifoLedger::takePriced(double qty)
{
    double lacking = 0;
    QList<Piece> pieces = takeLayers(qty, true, lacking);
    if (lacking > 0)
        pieces << Piece{lacking, 0, owe(lacking, false, 0, -1)};
    m_priced << pieces;
    return int(m_priced.size()) - 1;
}

// Whether the line's cost is final: none of its units is owed any more.
bool FifoLedger::known(int priced) const
{
    const QList<Piece>& pieces = m_priced.at(priced);
    return std::none_of(pieces.begin(), pieces.end(),
                        [this](const Piece& p) { return p.debt >= 0 && m_debts[std::size_t(p.debt)].owed > kNoQty; });
}

// Once the line's cost is known, the stock keeps what writing it to the cent leaves over; until
// then the line waits. Gives the amount written.
std::optional<double> FifoLedger::settle(const Pending& line)
{
    if (!known(line.priced)) {
        m_pending << line;
        return std::nullopt;
    }
    const double cost = this->cost(line.priced);
    const double written = lineAmount(line.qty, linePrice(cost, line.qty));
    spread(line.sign * (cost - written), -1);
    return written;
}

void FifoLedger::settlePending()
{
    const QList<Pending> pending = std::exchange(m_pending, {});
    for (const Pending& line : pending)
        settle(line);
}

double FifoLedger::quantity() const
{
    double qty = layersQuantity();
    for (int d : m_owing)
        qty -= m_debts[std::size_t(d)].owed;
    return qty;
}

QList<FifoLedger::Layer> FifoLedger::layers() const
{
    QList<Layer> layers;
    for (const Piece& p : m_layers)
        layers << Layer{p.qty, p.amount};
    return layers;
}

FifoLedger::Piece FifoLedger::share(const Piece& piece, double qty)
{
    if (qty >= piece.qty - kNoQty)
        return piece;
    return {qty, db::roundHalfAway(qty * piece.amount / piece.qty, 6), piece.debt};
}

// Up to `qty` units out of the layers, oldest or newest first, with what they cost there.
QList<FifoLedger::Piece> FifoLedger::takeLayers(double qty, bool oldestFirst, double& lacking)
{
    QList<Piece> pieces;
    double left = qty;
    while (left > kNoQty && !m_layers.empty()) {
        Piece& layer = oldestFirst ? m_layers.front() : m_layers.back();
        const Piece p = share(layer, left);
        pieces << p;
        left -= p.qty;
        if (p.qty < layer.qty) {
            layer.qty -= p.qty;
            layer.amount -= p.amount;
        } else if (oldestFirst) {
            m_layers.pop_front();
        } else {
            m_layers.pop_back();
        }
    }
    lacking = left > kNoQty ? left : 0;
    return pieces;
}

int FifoLedger::owe(double qty, bool booked, double value, int line)
{
    Debt debt;
    debt.owed = qty;
    debt.booked = booked;
    debt.value = value;
    debt.fallback = m_lastPrice;
    debt.line = line;
    m_debts.push_back(debt);
    const int index = int(m_debts.size()) - 1;
    m_owing.push_back(index);
    return index;
}

// Takes `qty` units out at the booked `amount`. Units the stock lacks are owed at what the books
// took out beyond the units there were; otherwise the pieces carry the booked amount, so that a
// return brings back that value, and the difference goes to the stock left.
QList<FifoLedger::Piece> FifoLedger::bookOut(double qty, double amount, bool oldestFirst, int line)
{
    if (amount < -kNoValue)
        m_suspect = m_oddLine = line;
    double lacking = 0;
    QList<Piece> pieces = takeLayers(qty, oldestFirst, lacking);
    double known = 0;
    for (const Piece& p : pieces)
        known += p.amount;
    if (lacking > 0) {
        const double value = amount - known;
        pieces << Piece{lacking, value, owe(lacking, true, value, line)};
    } else {
        for (Piece& p : pieces)
            p.amount = known != 0 ? p.amount * amount / known : amount * p.qty / qty;
        spread(known - amount, line);
    }
    review(line);
    return pieces;
}

// The goods that went out last come back first; units beyond every outbound line come back at
// the price of the oldest stock.
QList<FifoLedger::Piece> FifoLedger::takeBack(double qty)
{
    QList<Piece> back;
    double left = qty;
    while (left > kNoQty && !m_issued.isEmpty()) {
        Piece& last = m_issued.last();
        Piece part = last;
        if (left < last.qty - kNoQty)
            part = last.debt < 0 ? share(last, left) : Piece{left, last.amount * left / last.qty, last.debt};
        if (part.qty < last.qty) {
            last.qty -= part.qty;
            last.amount -= part.amount;
        } else {
            m_issued.removeLast();
        }
        back << part;
        left -= part.qty;
    }
    if (left > kNoQty)
        back << Piece{left, db::roundHalfAway(left * oldestPrice(), 6)};
    return back;
}

// A returned piece: owed units that come back are owed no more; the rest is stock again, the
// oldest there is.
void FifoLedger::putBack(Piece piece)
{
    if (piece.debt >= 0) {
        Debt& debt = m_debts[std::size_t(piece.debt)];
        const double cancelled = std::min(piece.qty, debt.owed);
        if (cancelled > 0) {
            if (debt.booked)
                debt.value -= debt.value * cancelled / debt.owed;
            debt.owed -= cancelled;
            if (debt.owed <= kNoQty) {
                debt.owed = 0;
                m_owing.erase(std::find(m_owing.begin(), m_owing.end(), piece.debt));
                settlePending();
            }
        }
        const double rest = piece.qty - cancelled;
        if (rest <= kNoQty)
            return;
        piece = {rest, debt.booked ? piece.amount * rest / piece.qty : rest * debt.unitPrice()};
    }
    bringIn(piece, true);
}

// Units that come in settle what is owed, oldest debt first, and the rest is a layer. A debt the
// books valued otherwise passes the difference to the stock.
void FifoLedger::bringIn(Piece piece, bool asOldest)
{
    piece.debt = -1;
    while (piece.qty > kNoQty && !m_owing.empty()) {
        Debt& debt = m_debts[std::size_t(m_owing.front())];
        const Piece part = share(piece, debt.owed);
        if (debt.booked) {
            const double taken = debt.value * part.qty / debt.owed;
            debt.value -= taken;
            spread(part.amount - taken, debt.line);
        } else {
            debt.settledQty += part.qty;
            debt.settledAmount += part.amount;
        }
        debt.owed -= part.qty;
        piece.qty -= part.qty;
        piece.amount -= part.amount;
        if (debt.owed <= kNoQty) {
            debt.owed = 0;
            m_owing.pop_front();
            settlePending();
        }
    }
    if (piece.qty > kNoQty)
        addLayer(piece, asOldest);
    else
        spread(piece.amount, -1);
}

void FifoLedger::addLayer(Piece piece, bool asOldest)
{
    // Value left with no units goes with the first units there are again.
    if (m_layers.empty() && m_rest != 0) {
        piece.amount += m_rest;
        if (std::abs(m_rest) > kNoValue)
            m_suspect = m_restLine;
        m_rest = 0;
        m_restLine = -1;
    }
    if (piece.amount < -kNoValue)
        m_dirty = true;
    if (asOldest)
        m_layers.push_front(piece);
    else
        m_layers.push_back(piece);
}

// A value that no units came or went with belongs to the stock there is, each unit alike.
void FifoLedger::spread(double amount, int line)
{
    if (amount == 0)
        return;
    if (std::abs(amount) > kNoValue)
        m_suspect = line;
    if (m_layers.empty()) {
        if (std::abs(m_rest) <= kNoValue)
            m_restLine = line;
        m_rest += amount;
        m_dirty = true;
        return;
    }
    if (amount < 0)
        m_dirty = true;
    const double qty = layersQuantity();
    double left = amount;
    for (std::size_t i = 0; i + 1 < m_layers.size(); ++i) {
        const double part = amount * m_layers[i].qty / qty;
        m_layers[i].amount += part;
        left -= part;
    }
    m_layers.back().amount += left;
}

// After each movement: is some layer worth less than nothing? Value with no units is not: it
// waits for the next units, and only where it leaves them worth less than nothing is it wrong.
void FifoLedger::review(int line)
{
    if (m_dirty || m_negative) {
        const bool was = m_negative;
        m_negative = std::any_of(m_layers.begin(), m_layers.end(), [](const Piece& p) { return p.amount < -kNoValue; });
        if (m_negative && !was && (m_suspect >= 0 || line >= 0))
            m_oddLine = m_suspect >= 0 ? m_suspect : line;
    }
    m_dirty = false;
    m_suspect = -1;
}

double FifoLedger::pieceCost(const Piece& piece) const
{
    if (piece.debt < 0)
        return piece.amount;
    const Debt& debt = m_debts[std::size_t(piece.debt)];
    return debt.booked ? piece.amount : piece.qty * debt.unitPrice();
}

double FifoLedger::layersQuantity() const
{
    double qty = 0;
    for (const Piece& p : m_layers)
        qty += p.qty;
    return qty;
}

double FifoLedger::oldestPrice() const
{
    if (m_layers.empty())
        return m_lastPrice;
    return m_layers.front().amount / m_layers.front().qty;
}
