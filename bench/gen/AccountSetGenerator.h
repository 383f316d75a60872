#pragma once

#include <QString>

namespace db { class Connection; }

// Large account sets for the benchmarks: goods in categories, suppliers, departments and
// warehouses, and bills of kinds 1, 3 and 5 spread over two years from the month the set starts
// in (its first and current period, so no bill lies before the start), saved in date order through
// the bill save itself so that the current stock is what the saves make of them. Every goods
// item has a cost and a selling price of its own: receipts and counts are priced near its cost,
// red receipts send back part of its last receipt at that receipt's price, and outbound lines
// carry the selling price. Quantities are what a clerk could enter: counts find no more missing
// than the books hold, and goods go back only from stock; most issues take no more than there
// is, and the rest fall before the receipts that cover them, so that stock goes below zero in
// places. With `stockLimits` every goods item gets a minimum
// and a maximum quantity, so that many lie under their minimum.
struct GenerateOptions {
    int goods = 10000;
    int bills = 100000;
    int lines = 10;
    unsigned seed = 1;
    bool stockLimits = false;
};

class AccountSetGenerator {
public:
    // Builds the account set `setName`, an ordinary set rather than a demonstration one, in
    // place of what was there: a file, or an existing database on a server, which the role the
    // name gives must own; the bills then go through the set's functions. One seed gives the
    // same set on either. False with a message in `error`.
    static bool generate(const QString& setName, const GenerateOptions& options, QString* error = nullptr);

    // Adds goods, partners and bills to an open account set.
    static void fill(db::Connection& connection, const GenerateOptions& options);
};
