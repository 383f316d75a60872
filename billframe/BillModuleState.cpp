/*
 * Brings a module's state up to date from the session, then from its bill profile and last from
 * the account set. The order matters: the identity step sets the kind that the name query asks for
 * and the default name that stays when the query gives none, and the session step sets the title
 * of the error message.
 */
#include "billframe/BillModuleState.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"

void BillModuleState::start()
{
    copySession();
    resetIdentity();
    readBillName();
}

void BillModuleState::copySession()
{
    const Session& s = session();
    msgTitle = s.msgTitle;
    // An empty user id becomes "0", the same value the field starts with.
    gLoginUserId = s.gLoginUserId.isEmpty() ? QStringLiteral("0") : s.gLoginUserId;
    gLoginUserName = s.gLoginUserName;
    gAppPath = s.gAppPath;
    gSeekItem = s.gSeekItem.isEmpty() ? QStringLiteral("fNumber") : s.gSeekItem;
    gCurrentYear = s.gCurrentYear;
    gCurrentPeriod = s.gCurrentPeriod;
    gIsUpdateBillNo = s.gIsUpdateBillNo;
    gIsAddDelNumber = s.gIsAddDelNumber;
    gFPrice1 = s.gFPrice1;
    gYXFKC = s.gYXFKC;
    intZeroNumber = s.intZeroNumber;
    intPriceNumber = s.intPriceNumber;
}

void BillModuleState::resetIdentity()
{
    gBillName = profile.defaultBillName();
    gBillKind = profile.kind;
    gBillView = profile.viewName();
    gRightLetter = profile.rightLetter();
    gSelecting = 0;
}

void BillModuleState::readBillName()
{
    mdlMain::DbScope scope(false);
    // Without a connection the profile's default name stands.
    if (!scope)
        return;
    try {
        const QVariant name = scope->scalar(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = ?"),
                                            {gBillKind});
        if (name.isValid())
            gBillName = name.toString();
    } catch (const std::exception& e) {
        // A set replaced since the log-in ends the module's start, for its caller to tell.
        if (const auto* refused = dynamic_cast<const db::DbError*>(&e); refused && refused->kind() == db::DbError::Kind::SessionLost)
            throw;
        // Other errors are only shown; start() then ends normally with the default name in place.
        ui::prompts().message(QString::fromUtf8(e.what()), msgTitle, ui::Icon::Critical);
    }
}
