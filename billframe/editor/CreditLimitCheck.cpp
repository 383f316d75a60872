/*
 * Decides whether a sale may be saved in view of its customer's credit limit. The customer and the
 * amount are taken from the bill as typed, CreditCheck gives a verdict on them, and the verdict is
 * turned into a yes, a question or a refusal. When the set cannot be opened or the check throws a
 * DbError, the save is stopped as well.
 */
#include "billframe/editor/CreditLimitCheck.h"

#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "common/mdlMain.h"
#include "common/owed/CreditCheck.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"

#include <QtMath>

namespace creditlimitcheck {

namespace {

// The verdict's text ends in its question. Enter answers 否, which keeps the sale unsaved: the
// clerk is told so, since a question answered by a stray key leaves nothing else to see.
bool goesOnPastLimit(const QString& question, const QString& title)
{
    if (ui::prompts().message(question, title, ui::Icon::Question, ui::Buttons::YesNoDefaultNo) == ui::Answer::Yes)
        return true;
    ui::prompts().message(QStringLiteral("单据没有保存，仍留在窗口中：这张销售单超出了客户的信用额度。\n"
                                         "要保存它，请再按 Ctrl+S，并在提问中按“是(Y)”。"),
                          title, ui::Icon::Information);
    return false;
}

} // namespace

double saleAmount(const BillLayout& layout, const BillData& bill)
{
    const int col = layout.columnOf(QStringLiteral("famountTax"));
    if (col == 0)
        return 0;
    // Each line is rounded to whole cents and added as an integer, so no binary fractions build
    // up: 10.10 and 20.20 make 1010 + 2020 = 3030, or 30.30. The lines' own signs are dropped;
    // bill.red alone decides the sign of the sum.
    qint64 cents = 0;
    for (const BillLine& line : bill.lines)
        cents += qRound64(std::abs(line.cells.value(col).value) * 100);
    return double(bill.red ? -cents : cents) / 100;
}

qint64 customerOf(const BillLayout& layout, const BillData& bill)
{
    // lookupIds runs parallel to lookupFields and may be shorter, hence both bounds.
    for (int i = 0; i < layout.lookupFields.size() && i < bill.lookupIds.size(); ++i)
        if (layout.lookupFields.at(i).fieldName.compare(QLatin1String("fcustomerid"), Qt::CaseInsensitive) == 0)
            return bill.lookupIds.at(i).toLongLong();
    return 0;
}

bool allowsSave(const BillLayout& layout, const BillData& bill, qint64 billId, const QString& title)
{
    const qint64 customer = customerOf(layout, bill);
    const double amount = saleAmount(layout, bill);
    // A return lowers what the customer owes: no limit stands in its way.
    if (customer <= 0 || amount <= 0)
        return true;
    // Declared outside the block so that the DbScope has ended before a verdict's message waits
    // for the operator.
    owed::CreditCheck::Verdict verdict;
    {
        mdlMain::DbScope db;
        if (!db)
            return false;
        try {
            verdict = owed::CreditCheck::check(*db, customer, amount, billId);
        } catch (const db::DbError& e) {
            ui::prompts().message(QStringLiteral("无法核对客户的信用额度，单据没有保存。\n") + e.message(), title, ui::Icon::Critical);
            return false;
        }
    }
    switch (verdict.kind) {
    case owed::CreditCheck::Verdict::Within:
        return true;
    case owed::CreditCheck::Verdict::Warn:
        return goesOnPastLimit(verdict.message, title);
    case owed::CreditCheck::Verdict::Refuse:
        ui::prompts().message(verdict.message, title, ui::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace creditlimitcheck
