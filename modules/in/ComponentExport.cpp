/*
 * Creates a clsCGIn for exactly that class name and returns null otherwise.
 */
#include "modules/in/clsCGIn.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsCGIn") == 0)
        return new clsCGIn;
    return nullptr;
}
