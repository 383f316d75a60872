#pragma once

#include "common/interfaces/IclsTAVOSetup.h"
#include "modules/setup/SetupLists.h"

// The customisation library's public class. Every member runs only for its own caller code
// and only for an administrator, shows its window modally and returns when it closes.
class clsTAVOSetup : public IclsTAVOSetup {
public:
    bool selfBill(int intTypeId, const QString& strBillName, const QString& strViewName, const QString& strPre,
                  const QString& strSerialNo) override;
    bool selfResult(const QString& strSerialNo) override;
    bool selfResult1(const QString& strSerialNo) override;
    bool imExportData(const QString& strSerialNo) override;

private:
    static bool admitted(const QString& strSerialNo, const char* code);
    static void showLists(SetupListSource source);
};
