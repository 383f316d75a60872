#pragma once

#include <QList>
#include <QString>

// What the whole program knows of one bill kind (`ftrantype`): its default name, the view it
// is read through, the rights letter of the module that issues it and how its lines move the
// stock. Profiles, the bill-kind views, the stock rebuild and the reports read these facts
// here and nowhere else.
struct BillKind {
    int kind = 0;
    QString name;              // until tblMaxBillNo names the kind otherwise
    QString view;              // bill-kind view for loading, journals and printing
    QString rightLetter;       // "A" gives A01 (edit), A02 (check), A03 (print); empty: no module issues it
    int stockSign = 0;         // +1 counts as inbound, -1 as outbound, 0 neither
    QString directionCaption;  // the direction column of the kind's view (采购/退货); empty: none
    QString redCaption;        // the red (returning) direction
    QString blueCaption;       // the blue direction
    bool byOption = false;     // issued only while the set keeps all its kinds (启用多仓库与全部单据)

    // Only the kinds a module issues whatever the option moves the current stock.
    bool issued() const { return !rightLetter.isEmpty() && !byOption; }
    bool namesDirection() const { return !directionCaption.isEmpty(); }
    // Whether the kind's bills count in the stock, with or without all kinds kept.
    bool counted(bool allKinds) const { return issued() || (allKinds && byOption); }
    // Whether the price and amount of its lines are the goods' cost, which the program works
    // out, rather than a price the clerk types from an invoice: issues, counts and transfers.
    bool costWorkedOut() const { return stockSign < 0 || kind == 5 || kind == 9; }
};

namespace billkinds {

// Every kind, in kind order (0 to 9).
const QList<BillKind>& all();
// The kind, or nullptr for an unknown one.
const BillKind* find(int kind);
// The kind; throws std::out_of_range for an unknown one.
const BillKind& of(int kind);
// The kinds whose bills move the current stock with the given sign (+1 or -1).
QList<int> issuedKinds(int stockSign);
// The same for a set that keeps all its kinds when `allKinds` is set.
QList<int> countedKinds(int stockSign, bool allKinds);
// The kinds a set keeps only with all its kinds.
QList<int> optionKinds();
// Whether the set's lists offer `kind`, or the right numbered `rightNumber` ("E01"): the kinds
// kept only with all kinds, and money owed, are offered only while `allKinds` is set.
bool offered(int kind, bool allKinds);
bool rightOffered(const QString& rightNumber, bool allKinds);
// Whether a bill line's field (a column of the kinds' views) holds its cost: the unit cost
// (fPrice) or the amount at cost (fAmount).
bool isCostField(const QString& field);

} // namespace billkinds
