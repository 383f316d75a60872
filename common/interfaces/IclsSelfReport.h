#pragma once

#include "platform/component/Component.h"
#include "platform/db/ConnectionString.h"

#include <QString>

// The user-defined report module's public class (library PelvanSelfReport). Unlike the other
// modules it takes the session's connection, title and folder as arguments.
class IclsSelfReport : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanSelfReport.clsSelfReport";
    static constexpr const char* SelfReportCode = "PELVAN-SELFREPORT-D8A3";

    virtual bool selfReport(const db::ConnectionString& strDBConnStr, const QString& strMsgTitle,
                            const QString& strSerialNo, const QString& strAppPath) = 0;
};
