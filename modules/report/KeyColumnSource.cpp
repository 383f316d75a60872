/*
 * Reports column 0 as shown; other columns follow the grid.
 */
#include "modules/report/KeyColumnSource.h"

bool KeyColumnSource::colHidden(int c) const
{
    return c != 0 && rk::FlexGridSource::colHidden(c);
}
