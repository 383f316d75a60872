#pragma once

#include "billframe/BillProfile.h"
#include "common/FoundItem.h"

#include <QStringList>

// The values one bill module library shares between its class objects and windows. Each
// module keeps exactly one, so a module that runs another module's journal inside its own
// editor never mixes their states. The class start routine refreshes it from the session.
struct BillModuleState {
    explicit BillModuleState(BillProfile p) : profile(std::move(p)) { resetIdentity(); }

    // Copies the session, resets the identity and takes the kind's name from tblMaxBillNo.
    void start();

    BillProfile profile;

    // From the session.
    QString msgTitle;
    QString gLoginUserId = QStringLiteral("0");
    QString gLoginUserName;
    QString gAppPath;
    QString gSeekItem = QStringLiteral("fNumber");
    int gCurrentYear = 0;
    int gCurrentPeriod = 0;
    int gIsUpdateBillNo = 0;
    int gIsAddDelNumber = 0;
    int gFPrice1 = 0;
    int gYXFKC = 0;              // 1: stock may not go below zero
    int intZeroNumber = 0;
    int intPriceNumber = 2;

    // Identity of the module's bill kind and the reset selection state.
    QString gBillName;
    int gBillKind = 0;
    QString gBillView;
    QString gRightLetter;
    int gSelecting = 0;

    // Set by the entry members and the journal.
    int SelectionMode = 0;       // 0 normal journal, 1 追加, 2 下推
    QString gExtraWhere;
    QString gUserRight;
    QString gSelectedIds;
    QString gSelectedEntryIds;

    FoundItem found;

private:
    void copySession();
    void resetIdentity();
    void readBillName();
};
