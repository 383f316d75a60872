#include "app/accountset/CarryForwardCopy.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/accountset/DatabaseCopy.h"
#include "app/accountset/frmCarryForwardPlace.h"
#include "app/stockbooks/AccountSetWork.h"
#include "common/Session.h"
#include "platform/db/SetName.h"
#include "platform/db/server/ServerDatabase.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QFileInfo>

namespace CarryForwardCopy {

namespace {

const QString kCarried = QStringLiteral("账套结转成功！");

// The full copy taken before the trim, written to the file `copy`; false (the operator told
// or drawing back) when it was not made.
bool copiedToFile(const QString& copy, const Session& s)
{
    if (copy.isEmpty())
        return false;
    AccountSetFiles::Existing existing = AccountSetFiles::Existing::Keep;
    if (QFileInfo::exists(copy) && !AccountSetFiles::sameFile(copy, s.stockFile())) {
        if (ui::prompts().message(QStringLiteral("文件已存在,确认替换它！"), s.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return false;
        existing = AccountSetFiles::Existing::Replace;
    }
    AccountSetFiles::Result copied;
    {
        ui::BusyCursor busy;
        copied = AccountSetFiles::backup(s.stockFile(), copy, existing);
    }
    if (!copied.ok)
        ui::prompts().message(copied.message, s.msgTitle, copied.icon);
    return copied.ok;
}

// A server set's copy goes into a new database beside it when the role may make one, else
// into a file. Returns what to say once the set is trimmed; empty when no copy was made.
QString copiedOnServer(QWidget* parent, const Session& s)
{
    QString databaseRefusal;
    QString proposed;
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改。"), [&](db::Connection& c) {
            databaseRefusal = db::ServerDatabase::createRefusal(c);
            proposed = DatabaseCopy::proposedName(c, s.gCurrentYear);
        }))
        return {};
    frmCarryForwardPlace place(proposed, databaseRefusal, s.gCurrentYear, parent);
    if (ui::prompts().exec(place) != QDialog::Accepted)
        return {};
    if (!place.toDatabase())
        return copiedToFile(place.file(), s) ? kCarried : QString();
    AccountSetFiles::Result copied;
    {
        ui::BusyCursor busy;
        copied = DatabaseCopy::make(s.stockFile(), place.database());
    }
    if (!copied.ok) {
        ui::prompts().message(copied.message, s.msgTitle, copied.icon);
        return {};
    }
    return kCarried + QLatin1Char('\n') + copied.message;
}

} // namespace

QString made(QWidget* parent, const Session& s)
{
    if (db::SetName::isServer(s.stockFile()))
        return copiedOnServer(parent, s);
    return copiedToFile(ui::prompts().saveExport(frmCarryForwardPlace::fileRequest(s.gCurrentYear)), s) ? kCarried : QString();
}

} // namespace CarryForwardCopy
