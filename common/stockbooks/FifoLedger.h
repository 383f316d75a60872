#pragma once

#include <QList>
#include <deque>

// One item's stock as first-in-first-out layers, walked through its history in date order.
//
// The layers always hold the value the books give the stock: every movement takes out or puts in
// the amount it is booked at, and where that differs from what its units cost in the layers, the
// difference is spread over the stock that remains. So a line costed here, once written back,
// leaves the books and the layers alike, and costing month by month walks the same layers as one
// run over those months. When no units are left, no value is left but what no later line can
// carry.
class FifoLedger {
public:
    // Units taken from the layers by one movement, with what they cost there.
    struct Piece {
        double qty = 0;
        double amount = 0;
    };
    struct Draw {
        QList<Piece> pieces;
        double cost = 0;
    };

    // Stock owed (taken before it came in) is costed at the last receipt's price; before any
    // receipt at this one.
    void setFallbackPrice(double price);

    // A receipt, a stock-count gain or an opening balance: the newest layer. Without units its
    // amount goes to the stock there is.
    void receive(double qty, double amount);

    // An outbound line of `qty` units: what it would cost, oldest layers first. Nothing moves
    // until it is booked.
    Draw costIssue(double qty) const;
    // Takes the issue out at the amount written on the bill, and keeps its pieces for returns.
    void bookIssue(const Draw& draw, double amount);

    // A return of `qty` units to stock: the goods that went out last come back first, at what
    // they cost then; units beyond every issue come back at the price of the oldest stock.
    Draw costReturn(double qty) const;
    // Puts the returned goods back as the oldest stock, at the amount written on the bill
    // (as a positive value).
    void bookReturn(const Draw& draw, double amount);

    // Goods sent back to the supplier (a red receipt): they leave from the newest stock, at the
    // amount of their line (as a positive value).
    void sendBack(double qty, double amount);
    // A stock-count loss: it leaves from the oldest stock, at the amount of its line.
    void lose(double qty, double amount);

    double quantity() const;
    double value() const;

private:
    Draw take(double qty, bool oldestFirst) const;
    void remove(const Draw& draw, double amount, bool oldestFirst);
    void addLayer(const Piece& piece, bool newest);
    void spread(double amount);
    double layersQuantity() const;
    double oldestPrice() const;

    std::deque<Piece> m_layers;   // oldest first, every one holding units
    Piece m_rest;                 // with no layers: units owed (negative) and value left
    QList<Piece> m_issued;        // what each issue took, in order, for returns
    double m_lastPrice = 0;
};
