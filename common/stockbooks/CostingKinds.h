#pragma once

#include <QList>
#include <QString>

// The part each counted bill kind plays in issue costing. Receipts come in at their booked
// amounts, issues are priced by a run, and stock-count lines carry their own sign: a gain comes
// in as booked, a loss is written off at cost. A transfer moves no value and plays no part.
// Without all kinds kept these are the modules' kinds: purchases, requisitions and counts;
// with them finished-goods and other receipts come in, and sales and other issues are priced.
struct CostingKinds {
    // The part a kind plays, numbered as the modules' own kind of that part.
    enum Role { Receipt = 1, Issue = 3, Count = 5 };

    explicit CostingKinds(bool allKinds);

    QList<int> receipts;
    QList<int> issues;

    // Receipts and counts: what comes in as booked.
    QList<int> inbound() const { return receipts + QList<int>{Count}; }
    // Every kind that plays a part.
    QList<int> all() const { return inbound() + issues; }
    // An SQL expression giving the Role of the bill under `alias`, for a bill of one of all().
    QString roleSql(const QString& alias) const;
};
