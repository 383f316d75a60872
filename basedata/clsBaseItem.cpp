/*
 * Opens the list window of one item class modally and copies what the operator picked into the
 * inherited pick fields. ShowItems checks the caller code, clears the old pick, opens the database
 * and loads the class before it builds the window, and gives up at the first of these that fails.
 * The return value tells whether the window was shown, not whether something was chosen.
 */
#include "basedata/clsBaseItem.h"

#include "basedata/AccountSetConnection.h"
#include "basedata/BaseDataPrompts.h"
#include "basedata/frmItemList.h"
#include "common/Session.h"
#include "platform/ui/prompts/PromptService.h"

using basedata::BaseDataPrompts;
using basedata::frmItemList;

namespace {

frmItemList::Use useOf(int classId, int mode, const QVariant& multiSelect)
{
    if (mode != clsBaseItem::PickMode)
        return frmItemList::Use::Maintain;
    // Only goods have a pick list for several lines at once.
    return classId == basedata::ItemClass::Goods && multiSelect.toInt() == 1 ? frmItemList::Use::PickMany
                                                                             : frmItemList::Use::PickOne;
}

} // namespace

bool clsBaseItem::ShowItems(int classId, const QString& seekField, const QString& filter,
                            const db::ConnectionString& connection, int mode, const QString& callerCode,
                            const QVariant& multiSelect, const QVariant&)
{
    if (callerCode != QLatin1String(CallerCode))
        return false;
    clearPick();
    const db::ConnectionPtr db = basedata::AccountSetConnection::open(connection);
    if (!db)
        return false;
    std::optional<basedata::ItemClass> itemClass;
    // A load that fails leaves itemClass empty, so it ends in the same refusal as an unknown class
    // or a lookup class.
    BaseDataPrompts::attempt([&] { itemClass = basedata::ItemClass::load(*db, classId); });
    if (!itemClass || itemClass->isLookup()) {
        BaseDataPrompts::warn(QStringLiteral("项目类别不存在！"));
        return false;
    }
    const frmItemList::Use use = useOf(classId, mode, multiSelect);
    frmItemList window(*db, *itemClass, use, seekField, filter);
    // A cancelled pick also returns true; callers recognise it by the pick fields, which are still
    // cleared.
    if (ui::prompts().exec(window) != QDialog::Accepted || use == frmItemList::Use::Maintain)
        return true;
    if (use == frmItemList::Use::PickMany) {
        // ItemId becomes "-1" after the rows are stored, so a failed store does not announce a
        // selection.
        if (BaseDataPrompts::attempt(
                [&] { basedata::PickList::replace(*db, session().loginUserId(), window.chosen()); }))
            ItemId = QStringLiteral("-1");
    } else if (const std::optional<basedata::ItemRecord> picked = window.picked()) {
        ItemId = QString::number(picked->id);
        ItemNumber = picked->number;
        ItemName = picked->name;
    }
    return true;
}
