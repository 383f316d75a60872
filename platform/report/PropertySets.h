#pragma once

#include "platform/report/Property.h"
#include "platform/report/Template.h"

#include <vector>

namespace rk {

// The property rows the designer shows for what is selected. Rows reach their setting
// through the template, so they stay valid while boxes are added elsewhere.
class PropertySets {
public:
    static std::vector<Property> forTemplate(Template* t);
    static std::vector<Property> forBand(Template* t, BandKind band);
    static std::vector<Property> forBox(Template* t, BandKind band, int index);
    static std::vector<Property> forGrid(Template* t);
};

} // namespace rk
