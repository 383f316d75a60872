/*
 * Hands the component loader a new clsOwed for that exact class name, otherwise null.
 */
#include "modules/owed/clsOwed.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsOwed") == 0)
        return new clsOwed;
    return nullptr;
}
