#pragma once

#include "platform/report/FlexGridSource.h"

// A report grid whose column 0, out of sight on screen, is still the print's first field.
class KeyColumnSource : public rk::FlexGridSource {
public:
    using rk::FlexGridSource::FlexGridSource;
    bool colHidden(int c) const override;
};
