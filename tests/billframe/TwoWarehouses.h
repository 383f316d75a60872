#pragma once

#include "common/stockbooks/InitialStock.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/Connection.h"

#include <tuple>

// A shop keeping all its kinds: goods item `x` (0901 扳手, counted in 把) and warehouses `a`
// (甲仓, the default) and `b` (乙仓), with 10 of `x` at 2 opening in `a`.
inline void openTwoWarehouses(db::Connection& db, qint64 x, qint64 a, qint64 b)
{
    db.execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (?, '0901', '扳手', 3, 1)"),
               {x});
    db.execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname, fUnit) VALUES (?, '0901', '扳手', '把')"), {x});
    for (const auto& [id, code, name] : {std::tuple{a, "A", "甲仓"}, std::tuple{b, "B", "乙仓"}}) {
        db.execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (?, ?, ?, 4, 1)"),
                   {id, QLatin1String(code), QString::fromUtf8(name)});
        db.execute(QStringLiteral("INSERT INTO tblStock (fitemid, fnumber, fname) VALUES (?, ?, ?)"),
                   {id, QLatin1String(code), QString::fromUtf8(name)});
    }
    StockRebuild::rebuild(db, {}, a);
    InitialStock::Row initial;
    initial.itemId = x;
    initial.qty = 10;
    initial.price = 2;
    initial.amount = 20;
    initial.warehouse = a;
    InitialStock::save(db, {initial}, a);
}
