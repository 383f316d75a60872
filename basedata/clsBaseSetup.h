#pragma once

#include "platform/db/ConnectionString.h"

#include <QString>

// The customisation window of the accounting-item classes: user classes and their fields.
class clsBaseSetup {
public:
    static constexpr const char* CallerCode = "2D7A90E4-PELVAN-BASESETUP";

    db::ConnectionString ConnectionString;

    // Modal; returns when the window closes. False when nothing was shown.
    bool ShowSetup(const QString& callerCode);
};
