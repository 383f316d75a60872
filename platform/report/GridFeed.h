#pragma once

namespace rk {

class GridSource;
class Report;

enum class WidthMode { ScaleToTemplate, AsGrid };

// Copies a result grid into a report: visible column n sets the width of template column n
// and fills field fn of one record per shown row from firstRow on.
void feedGrid(Report& report, const GridSource& grid, int firstRow, WidthMode mode);

} // namespace rk
