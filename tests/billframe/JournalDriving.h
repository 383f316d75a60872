#pragma once

#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QDate>
#include <functional>

// Driving the bill query and its journal as an operator does, through the prompt service.
namespace journaldriving {

// The next query dialog lists the bills dated from `from` to `to`.
inline void answerQuery(ui::ScriptedPrompts& prompts, QDate from, QDate to)
{
    prompts.onDialog(QStringLiteral("frmMainBillFind"), [from, to](QDialog& d) {
        auto& find = static_cast<frmMainBillFind&>(d);
        find.dtp[0]->setDate(from);
        find.dtp[1]->setDate(to);
        find.cmdXPOK_Click();
        return find.result();
    });
}

// The journal rows of the bills `wanted` accepts, in list order.
inline QList<int> rowsOf(frmMainBillResult& journal, const std::function<bool(qint64)>& wanted)
{
    QList<int> rows;
    for (int r = 1; r < journal.vsf1->rowCount() - 1; ++r)
        if (wanted(journal.vsf1->text(r, 0).toLongLong()))
            rows << r;
    return rows;
}

// The next journal pushes down every line of the bills `wanted` accepts; `meanwhile` runs
// once they are selected, before 下推.
inline void pushDown(ui::ScriptedPrompts& prompts, std::function<bool(qint64)> wanted,
                     std::function<void()> meanwhile = {})
{
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [wanted = std::move(wanted), meanwhile = std::move(meanwhile)](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        journal.show();
        const QList<int> rows = rowsOf(journal, wanted);
        if (!rows.isEmpty())
            journal.vsf1->setCurrentRow(rows.first());
        for (int r : rows)
            journal.vsf1->selectRow(r, true);
        if (meanwhile)
            meanwhile();
        journal.MenuEditDown_Click();
        return journal.result();
    });
}

// The next journal runs `step` once shown, and is closed after it.
inline void inJournal(ui::ScriptedPrompts& prompts, std::function<void(frmMainBillResult&)> step)
{
    prompts.onDialog(QStringLiteral("frmMainBillResult"), [step = std::move(step)](QDialog& d) {
        auto& journal = static_cast<frmMainBillResult&>(d);
        journal.show();
        step(journal);
        if (journal.isVisible())
            journal.reject();
        return journal.result();
    });
}

} // namespace journaldriving
