/*
 * Creates a clsSCOut for exactly that class name and returns null otherwise.
 */
#include "modules/out/clsSCOut.h"

#include <cstring>

PELVAN_EXPORT_COMPONENTS component::Component* pelvanCreateComponent(const char* className)
{
    if (className && std::strcmp(className, "clsSCOut") == 0)
        return new clsSCOut;
    return nullptr;
}
