#pragma once

struct JournalData;
namespace ui { class FlexGrid; }

// Puts a journal's rows into its list grid: headings, hidden key columns, the grey frame and
// check-state tint of every bill, and the 合计 row. The last row ends up current.
class JournalGrid {
public:
    static void show(ui::FlexGrid& grid, const JournalData& data);
};
