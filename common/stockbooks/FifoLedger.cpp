#include "common/stockbooks/FifoLedger.h"

#include "platform/db/SqlFunctions.h"

namespace {

// Quantities closer than this are the same: sums of decimals such as 0.1 + 0.2 - 0.3 leave
// crumbs that are not stock.
constexpr double kNoQty = 1e-9;

// What `qty` units of a layer cost: the whole layer, or a share rounded as each step of a
// line's cost is.
FifoLedger::Piece share(const FifoLedger::Piece& layer, double qty)
{
    if (qty >= layer.qty - kNoQty)
        return layer;
    return {qty, db::roundHalfEven(qty * layer.amount / layer.qty, 6)};
}

void add(FifoLedger::Draw& draw, const FifoLedger::Piece& piece)
{
    draw.pieces << piece;
    draw.cost += piece.amount;
}

// `qty` units drawn from the pieces in the order given; what they cannot cover at `price`.
template <typename Iterator>
FifoLedger::Draw drawFrom(Iterator first, Iterator last, double qty, double price)
{
    FifoLedger::Draw draw;
    double left = qty;
    for (; first != last && left > kNoQty; ++first) {
        const FifoLedger::Piece p = share(*first, left);
        add(draw, p);
        left -= p.qty;
    }
    if (left > kNoQty)
        add(draw, {left, db::roundHalfEven(left * price, 6)});
    return draw;
}

} // namespace

void FifoLedger::setFallbackPrice(double price)
{
    m_lastPrice = price;
}

void FifoLedger::receive(double qty, double amount)
{
    if (qty <= kNoQty) {
        spread(amount);
        return;
    }
    m_lastPrice = amount / qty;
    addLayer({qty, amount}, true);
}

FifoLedger::Draw FifoLedger::costIssue(double qty) const
{
    return take(qty, true);
}

void FifoLedger::bookIssue(const Draw& draw, double amount)
{
    remove(draw, amount, true);
    // The pieces carry what the issue was booked at, so a return brings back that value.
    double qty = 0;
    for (const Piece& p : draw.pieces)
        qty += p.qty;
    for (const Piece& p : draw.pieces) {
        const double booked = draw.cost != 0 ? p.amount * amount / draw.cost : amount * p.qty / qty;
        m_issued << Piece{p.qty, booked};
    }
}

FifoLedger::Draw FifoLedger::costReturn(double qty) const
{
    return drawFrom(m_issued.crbegin(), m_issued.crend(), qty, oldestPrice());
}

void FifoLedger::bookReturn(const Draw& draw, double amount)
{
    for (const Piece& p : draw.pieces) {
        if (m_issued.isEmpty())
            break;   // the rest came back beyond every issue
        Piece& last = m_issued.last();
        if (p.qty >= last.qty - kNoQty) {
            m_issued.removeLast();
        } else {
            last.qty -= p.qty;
            last.amount -= p.amount;
        }
    }
    // Newest first in the draw, so the oldest goods end up at the front.
    for (const Piece& p : draw.pieces)
        addLayer(p, false);
    spread(amount - draw.cost);
}

void FifoLedger::sendBack(double qty, double amount)
{
    remove(take(qty, false), amount, false);
}

void FifoLedger::lose(double qty, double amount)
{
    remove(take(qty, true), amount, true);
}

double FifoLedger::quantity() const
{
    return m_rest.qty + layersQuantity();
}

double FifoLedger::value() const
{
    double amount = m_rest.amount;
    for (const Piece& p : m_layers)
        amount += p.amount;
    return amount;
}

// The layers oldest or newest first; what they cannot cover is owed, at the last price paid.
FifoLedger::Draw FifoLedger::take(double qty, bool oldestFirst) const
{
    return oldestFirst ? drawFrom(m_layers.cbegin(), m_layers.cend(), qty, m_lastPrice)
                       : drawFrom(m_layers.crbegin(), m_layers.crend(), qty, m_lastPrice);
}

// Takes the draw's pieces out of the layers they were costed on, and `amount` out of the value.
void FifoLedger::remove(const Draw& draw, double amount, bool oldestFirst)
{
    for (const Piece& p : draw.pieces) {
        if (m_layers.empty()) {
            m_rest.qty -= p.qty;
            m_rest.amount -= p.amount;
            continue;
        }
        Piece& layer = oldestFirst ? m_layers.front() : m_layers.back();
        if (p.qty >= layer.qty - kNoQty) {
            if (oldestFirst)
                m_layers.pop_front();
            else
                m_layers.pop_back();
        } else {
            layer.qty -= p.qty;
            layer.amount -= p.amount;
        }
    }
    spread(draw.cost - amount);
}

void FifoLedger::addLayer(const Piece& piece, bool newest)
{
    if (!m_layers.empty() || (m_rest.qty == 0 && m_rest.amount == 0)) {
        if (newest)
            m_layers.push_back(piece);
        else
            m_layers.push_front(piece);
        return;
    }
    // What comes in first settles what was owed; a value left with no units joins it.
    const Piece merged{m_rest.qty + piece.qty, m_rest.amount + piece.amount};
    m_rest = {};
    if (merged.qty > kNoQty)
        m_layers.push_back(merged);
    else
        m_rest = merged;
}

// A value that no units came or went with belongs to the stock there is, each unit alike.
void FifoLedger::spread(double amount)
{
    if (amount == 0)
        return;
    if (m_layers.empty()) {
        m_rest.amount += amount;
        return;
    }
    const double qty = layersQuantity();
    double left = amount;
    for (std::size_t i = 0; i + 1 < m_layers.size(); ++i) {
        const double part = amount * m_layers[i].qty / qty;
        m_layers[i].amount += part;
        left -= part;
    }
    m_layers.back().amount += left;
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
