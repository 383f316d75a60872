/*
 * Gives a new clsPD for exactly that name, otherwise null.
 */
#include "modules/pd/clsPD.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsPD") == 0)
        return new clsPD;
    return nullptr;
}
