/*
 * Creates the setup component by class name; a null or unknown name yields nullptr.
 */
#include "modules/setup/clsTAVOSetup.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsTAVOSetup") == 0)
        return new clsTAVOSetup;
    return nullptr;
}
