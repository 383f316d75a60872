#pragma once

#include "billframe/store/StockShortage.h"

#include <QList>
#include <QString>
#include <functional>

namespace db { class Connection; }

// What a save's check wants the operator to confirm. It is asked once the save's transaction
// is rolled back, so no lock is held while a person decides; true saves the bill again in a
// new transaction that accepts it. Empty when there is nothing to ask.
using SaveQuestion = std::function<bool()>;
// `inWarehouses` lists the warehouses the save took below zero, where the set keeps them. On a
// server set written through its functions, the server finds what is below zero itself: the
// check is then given bill 0, which the server has not written, and every item and place it found.
using SaveCheck = std::function<SaveQuestion(db::Connection&, qint64 billId, const QList<StockShortage>& inWarehouses)>;

// Who saves a bill of which kind in which period, with the account set's numbering options.
struct SaveContext {
    int kind = 0;
    qint64 userId = 0;
    int year = 0;
    int period = 0;
    bool typedNumbers = false;   // the number box may be edited; its text is the bill number
    bool reuseFreed = false;     // a new bill with a drawn number first takes a freed running number
    int stockSign = 1;
    // The default warehouse of a set that keeps all its kinds: the quantities per warehouse are
    // posted with the stock. 0 when the set keeps only the modules' kinds.
    qint64 defaultStock = 0;
    // A save that leaves an item it lowered below zero is refused with the items.
    bool forbidsNegativeStock = false;
    // Runs after the stock is posted, inside the transaction; a question rolls the save back.
    SaveCheck check;
    // The check asks only about stock the save takes below zero: on a server a new bill that
    // takes none is saved at once, without it.
    bool checksShortagesOnly = false;
    // A sale to `creditCustomer` that raises what it owes by `creditSale`: where the set refuses
    // sales past a credit limit, the limit is checked again inside the save's transaction, in
    // its turn, so that two sales cannot both pass a limit only one of them fits (a server's
    // api.save_bill checks it itself). 0: no customer to check.
    qint64 creditCustomer = 0;
    double creditSale = 0;
};
