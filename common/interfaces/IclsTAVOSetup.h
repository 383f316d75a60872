#pragma once

#include "platform/component/Component.h"

#include <QString>

// The customisation module's public class (library PelvanSetup), as the main window calls it.
class IclsTAVOSetup : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanSetup.clsTAVOSetup";
    static constexpr const char* SelfBillCode = "PELVAN-SETUP-SELFBILL-4E17";
    // Shared by selfResult and selfResult1.
    static constexpr const char* SelfResultCode = "PELVAN-SETUP-RESULT-A0C9";
    static constexpr const char* ImExportDataCode = "PELVAN-SETUP-IMEXPORT-5B38";

    // The bill layout designer of one bill kind; strPre is the letter of its new field names.
    virtual bool selfBill(int intTypeId, const QString& strBillName, const QString& strViewName,
                          const QString& strPre, const QString& strSerialNo) = 0;
    virtual bool selfResult(const QString& strSerialNo) = 0;    // bill lists and queries
    virtual bool selfResult1(const QString& strSerialNo) = 0;   // basic-data lists
    virtual bool imExportData(const QString& strSerialNo) = 0;  // basic-data import/export
};
