#pragma once

#include "basedata/PickedItem.h"
#include "platform/db/ConnectionString.h"

#include <QString>

// The simple lookup classes (tblItemClass rows of type '1') and their entries in tblSubType:
// maintained all together, or one entry picked from one class. Every call starts by emptying
// ItemId / ItemNumber / ItemName, so "" always means nothing was chosen.
class clsOtherBase : public PickedItem {
public:
    static constexpr const char* ManageCallerCode = "9C4F1A66-PELVAN-OTHERBASE-MANAGE";
    static constexpr const char* PickCallerCode = "9C4F1A66-PELVAN-OTHERBASE-PICK";

    QString UserRight;                       // kept for the callers that hand it over

    // Modal management window of every lookup class.
    bool ManageItems(const db::ConnectionString& connection, const QString& callerCode);
    // Modal picker of one entry of `classId`; `mode` is always 1.
    bool PickItem(int mode, int classId, const db::ConnectionString& connection, const QString& callerCode);
};
