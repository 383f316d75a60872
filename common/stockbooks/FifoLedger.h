#pragma once

#include <QList>
#include <cmath>
#include <optional>
#include <deque>
#include <vector>

// One item's stock as first-in-first-out layers, walked through its history in date order.
//
// Booked movements (every line a run does not price) move the stock at the amount written on
// their line: where that differs from what their units cost in the layers, the difference is
// spread over the stock that remains, so that the layers hold the value the books give the
// stock. Lines a run prices cost what their units cost.
//
// A priced line is written to the cent (lineAmount): once its cost is known, the stock keeps
// the difference, as it would had the line been booked at that amount, so that a run over
// several months prices as runs over each month in turn do.
//
// Units taken before they came in are owed. The next units that come in settle them, and the
// line that took them costs what those units cost; a debt the books already valued passes the
// difference on to the stock left. Owed units that come back by a return before any came in
// cost the last price paid before they were taken (before any receipt, the item's first).
class FifoLedger {
public:
    // `firstPrice`: what the item's first receipt paid a unit, for units owed or brought back
    // before any came in.
    explicit FifoLedger(double firstPrice);

    // Booked movements. `line` names the movement where it leaves the stock holding value that
    // no units carry.
    void receive(double qty, double amount, int line);      // qty 0: value added to the stock
    void bookIssue(double qty, double amount, int line);    // oldest stock first
    void bookReturn(double qty, double amount, int line);   // qty > 0 units back in
    void sendBack(double qty, double amount, int line);     // a red receipt: newest stock first
    void lose(double qty, double amount, int line);         // a count loss: oldest stock first

    // Lines the ledger prices: an outbound line of `qty` units, a count loss of `qty` units (taken
    // as an issue takes them, but never brought back by a return), or a return of `qty` units.
    // Each gives a handle whose cost is known once the walk is over.
    int priceIssue(double qty);
    int priceLoss(double qty);
    int priceReturn(double qty);
    double cost(int priced) const;

    // What a priced line of `qty` units costing `cost` is written with: its unit price to 9
    // decimals, and the price times its units to the cent.
    static double linePrice(double cost, double qty);
    static double lineAmount(double qty, double price);

    double quantity() const;
    // The stock as it stands, oldest first: each layer's units and what they cost.
    struct Layer {
        double qty = 0;
        double amount = 0;
    };
    QList<Layer> layers() const;
    // Some units are worth less than nothing.
    bool holdsNegativeValue() const { return m_negative; }
    // There is value, and no units to carry it: it waits for the next units that come in.
    bool holdsValueWithoutUnits() const { return m_layers.empty() && std::abs(m_rest) > kNoValue; }
    double valueWithoutUnits() const { return m_rest; }
    // The booked line that left the value without units; -1 when none did.
    int valueWithoutUnitsLine() const { return m_restLine; }
    // The booked line that last left units worth less than nothing, or brought in or took out a
    // value below zero; -1 when no line is to blame.
    int oddLine() const { return m_oddLine; }

private:
    // Amounts below half a cent are rounding, not value.
    static constexpr double kNoValue = 0.005;

    struct Piece {
        double qty = 0;
        double amount = 0;
        int debt = -1;   // owed units: their cost is what settles that debt
    };
    struct Debt {
        double owed = 0;          // units still owed
        bool booked = false;      // taken by a booked line, at a value the books already hold
        double value = 0;         // booked: what the books took out for the units still owed
        double settledQty = 0;    // priced: units that came in for it, and what they cost
        double settledAmount = 0;
        double fallback = 0;      // priced: the price if none come in for it
        int line = -1;
        double unitPrice() const;
    };

    // A priced line whose cost the stock does not know yet: its units, and +1 when they went
    // out (-1 when they came back).
    struct Pending {
        int priced = -1;
        double qty = 0;
        int sign = 1;
    };

    static Piece share(const Piece& piece, double qty);
    int takePriced(double qty);
    bool known(int priced) const;
    std::optional<double> settle(const Pending& line);
    void settlePending();
    QList<Piece> takeLayers(double qty, bool oldestFirst, double& lacking);
    int owe(double qty, bool booked, double value, int line);
    QList<Piece> bookOut(double qty, double amount, bool oldestFirst, int line);
    QList<Piece> takeBack(double qty);
    void putBack(Piece piece);
    void bringIn(Piece piece, bool asOldest);
    void addLayer(Piece piece, bool asOldest);
    void spread(double amount, int line);
    void review(int line);
    double pieceCost(const Piece& piece) const;
    double layersQuantity() const;
    double oldestPrice() const;

    std::deque<Piece> m_layers;   // oldest first, every one holding units
    std::vector<Debt> m_debts;    // every debt, in the order taken
    std::deque<int> m_owing;      // the debts still owed, oldest first
    double m_rest = 0;            // value with no layers to carry it
    int m_restLine = -1;
    QList<Piece> m_issued;        // what the outbound lines took, in order, for returns
    QList<QList<Piece>> m_priced; // the pieces of each priced line
    QList<Pending> m_pending;     // priced lines waiting for owed units to be settled
    double m_lastPrice = 0;
    bool m_dirty = false;         // the last movement may have left the stock unsound
    int m_suspect = -1;           // the line whose value it moved
    bool m_negative = false;
    int m_oddLine = -1;
};
