/*
 * Creates a clsReport when asked for that exact name, otherwise returns null.
 */
#include "modules/report/clsReport.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsReport") == 0)
        return new clsReport;
    return nullptr;
}
