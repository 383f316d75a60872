#pragma once

#include "platform/component/Component.h"

#include <QString>

// The current-stock module's public class (library PelvanTimeStock), as the main window calls it.
class IclsTimeStock : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanTimeStock.clsTimeStock";
    static constexpr const char* TimeStock3Code = "PELVAN-TIMESTOCK-3B05";

    // The current-stock window; returns when it closes.
    virtual bool timeStock3(const QString& strSerial) = 0;
};
