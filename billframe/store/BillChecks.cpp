/*
 * Tests an entered bill against its layout without changing either. The checks are independent of
 * one another; each returns nothing when the bill passes, or else the first failure found, with
 * its message and, where one applies, the cell or head field to focus.
 */
#include "billframe/store/BillChecks.h"

#include "billframe/store/BillData.h"
#include "billframe/store/BillLayout.h"
#include "common/CellConversion.h"

namespace billchecks {

std::optional<BillRefusal> requiredCells(const BillLayout& layout, const BillData& bill)
{
    // Column 0 means the layout has no quantity column, and the check then passes.
    const int qty = layout.roles.qty;
    if (qty == 0)
        return std::nullopt;
    for (const BillLine& line : bill.lines) {
        const QString text = line.cells.value(qty).text;
        // Blank text and text that converts to zero, such as 0.00, are refused alike; a negative
        // quantity passes.
        if (text.trimmed().isEmpty() || cellconv::changeToFloat(text) == 0.0) {
            return BillRefusal{QStringLiteral("第%1行第%2列不能为空！").arg(line.gridRow).arg(qty),
                               MessageKind::Warning, BillRefusal::Focus::Cell, 0, line.gridRow, qty};
        }
    }
    return std::nullopt;
}

std::optional<BillRefusal> requiredHeader(const BillLayout& layout, const BillData& bill)
{
    auto firstEmpty = [](const QList<HeaderField>& fields, const QStringList& texts,
                         BillRefusal::Focus focus) -> std::optional<BillRefusal> {
        for (const HeaderField& field : fields) {
            // Field indexes start at 1 and the texts at 0. A text missing from a short list reads
            // as empty and is refused too.
            if (field.required() && texts.value(field.index - 1).trimmed().isEmpty())
                return BillRefusal{field.shortCaption() + QStringLiteral("不能为空"), MessageKind::Warning, focus,
                                   field.index, 0, 0};
        }
        return std::nullopt;
    };
    if (auto refusal = firstEmpty(layout.lookupFields, bill.lookupTexts, BillRefusal::Focus::LookupField))
        return refusal;
    return firstEmpty(layout.textFields, bill.fieldTexts, BillRefusal::Focus::TextField);
}

std::optional<BillRefusal> hasLines(const BillData& bill)
{
    if (bill.lines.isEmpty())
        return BillRefusal{QStringLiteral("请录入明细!")};
    return std::nullopt;
}

std::optional<BillRefusal> numberGiven(const BillData& bill, bool typedNumbers)
{
    // When numbers are not typed, an empty box passes.
    if (typedNumbers && bill.numberText.trimmed().isEmpty())
        return BillRefusal{QStringLiteral("请输入单据编号!")};
    return std::nullopt;
}

std::optional<BillRefusal> distinctWarehouses(const BillLayout& layout, const BillData& bill)
{
    // Gives null when the layout lacks the column or its text is blank, so a half-filled pair is
    // not refused here.
    const auto chosen = [&](const char* column) -> const HeaderField* {
        for (const HeaderField& field : layout.lookupFields)
            if (field.fieldName.compare(QLatin1String(column), Qt::CaseInsensitive) == 0
                && !bill.lookupTexts.value(field.index - 1).trimmed().isEmpty())
                return &field;
        return nullptr;
    };
    const HeaderField* from = chosen("fstockid1");
    const HeaderField* to = chosen("fstockid2");
    // Ids are compared, not the displayed texts; the refusal points at the second warehouse.
    if (!from || !to || bill.lookupIds.value(from->index - 1).trimmed() != bill.lookupIds.value(to->index - 1).trimmed())
        return std::nullopt;
    return BillRefusal{QStringLiteral("%1与%2不能是同一个仓库，请另选%2。").arg(from->shortCaption(), to->shortCaption()),
                       MessageKind::Warning, BillRefusal::Focus::LookupField, to->index, 0, 0};
}

} // namespace billchecks
