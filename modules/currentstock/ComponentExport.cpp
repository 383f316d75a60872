/*
 * Creates the library's component by class name; a null or unknown name yields null.
 */
#include "modules/currentstock/clsTimeStock.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsTimeStock") == 0)
        return new clsTimeStock;
    return nullptr;
}
