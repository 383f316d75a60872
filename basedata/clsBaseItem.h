#pragma once

#include "basedata/PickedItem.h"
#include "platform/db/ConnectionString.h"

#include <QString>
#include <QVariant>

// The list of one accounting-item class (goods, suppliers, customers, warehouses,
// departments, employees, units and user classes): maintained, or picked from.
//
// A pick reports the chosen item in ItemId / ItemNumber / ItemName; every call starts by
// emptying them, so "" always means nothing was chosen. A multi-select pick of goods leaves
// the chosen goods in the logged-in user's tblItemInput rows (in the order they were chosen)
// and sets ItemId to "-1".
class clsBaseItem : public PickedItem {
public:
    // ShowItems runs only for this code.
    static constexpr const char* CallerCode = "5B0E7D21-PELVAN-BASEITEM";
    enum Mode { MaintainMode = 0, PickMode = 1 };

    QString UserRight;                       // kept for the callers that hand it over
    db::ConnectionString ConnectionString;   // the ShowItems argument decides
    int ItemClassId = 0;                     // the ShowItems argument decides
    int ListFlag = 0;

    // Modal; returns when the window closes. `seekField` is "fNumber" or "fName", the
    // field `filter` is matched on; `multiSelect` holds 0 or 1; `reserved` is always "".
    // Returns false when nothing was shown (wrong caller code, unknown class, no database).
    bool ShowItems(int classId, const QString& seekField, const QString& filter,
                   const db::ConnectionString& connection, int mode, const QString& callerCode,
                   const QVariant& multiSelect = 0, const QVariant& reserved = QString());
};
