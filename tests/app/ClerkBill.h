#pragma once

#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "billframe/store/BillSaver.h"
#include "platform/db/Connection.h"

#include <QDate>

namespace clerkbill {

// A purchase receipt of the template set, dated 2024-05-14: 2 of goods item 13 at 3.00 from
// supplier 43, saved on `c` as a clerk saves it.
inline SaveResult save(db::Connection& c)
{
    BillData bill;
    bill.lookupTexts = {QStringLiteral("供应商"), QString()};
    bill.lookupIds = {QStringLiteral("43"), QString()};
    bill.fieldTexts = {QStringLiteral("备注")};
    bill.date = QDate(2024, 5, 14);
    BillLine line;
    line.gridRow = 1;
    line.cells.insert(1, LineCell{QStringLiteral("code"), QStringLiteral("13"), 0});
    line.cells.insert(6, LineCell{QStringLiteral("2.00"), QString(), 2});
    line.cells.insert(7, LineCell{QStringLiteral("3.00"), QString(), 3});
    line.cells.insert(8, LineCell{QStringLiteral("6.00"), QString(), 6});
    bill.lines << line;
    SaveContext context;
    context.kind = 1;
    context.userId = 1;
    context.year = 2024;
    context.period = 5;
    BillSaver saver(c, BillLayout::read(c, 1));
    return saver.insertBill(bill, context);
}

} // namespace clerkbill
