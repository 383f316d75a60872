#pragma once

#include "common/interfaces/IclsCGIn.h"

#include <QString>

// The stock-count module's public class (library PelvanPD), as the main window calls it.
class IclsPD : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanPD.clsPD";
    static constexpr const char* NewInfoCode = "PELVAN-PD-NEWINFO-C417";
    static constexpr const char* FindInfoCode = IclsCGIn::FindInfoCode;

    // The main program's folder, set before newInfo and findInfo; the class only keeps it.
    virtual void setStrAppPath(const QString& value) = 0;
    virtual bool newInfo(const QString& strSerialNo) = 0;
    virtual bool findInfo(const QString& strSerialNo) = 0;
};
