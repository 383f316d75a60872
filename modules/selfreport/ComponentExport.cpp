/*
 * Creates the component for the exact, case-sensitive name clsSelfReport; null or another name
 * gives nullptr.
 */
#include "modules/selfreport/clsSelfReport.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsSelfReport") == 0)
        return new clsSelfReport;
    return nullptr;
}
