#pragma once

#include "common/interfaces/IclsSelfReport.h"

// The user-defined report module's public class: selfReport keeps the account set, title and
// folder it is handed for the module's windows and shows the report list.
class clsSelfReport : public IclsSelfReport {
public:
    // Returns false in every case; it returns when the report list has been closed.
    bool selfReport(const db::ConnectionString& strDBConnStr, const QString& strMsgTitle, const QString& strSerialNo,
                    const QString& strAppPath) override;
};
