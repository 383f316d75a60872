/*
 * Creates a clsKinds for exactly that class name and returns null otherwise.
 */
#include "modules/kinds/clsKinds.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsKinds") == 0)
        return new clsKinds;
    return nullptr;
}
