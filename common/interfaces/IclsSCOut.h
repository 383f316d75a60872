#pragma once

#include "platform/component/Component.h"

#include <QString>

// The outbound module's public class (library PelvanOut), as the main window calls it.
class IclsSCOut : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanOut.clsSCOut";
    static constexpr const char* NewInfoCode = "PELVAN-OUT-NEWINFO-5E62";
    static constexpr const char* FindInfoCode = "PELVAN-OUT-FINDINFO-91C8";

    virtual bool newInfo(const QString& strSerialNo) = 0;
    virtual bool findInfo(const QString& strSerialNo) = 0;
};
