#pragma once

namespace db { class Connection; }

// Page settings of the plain grid printing, kept per print id in tblPrintInfo.
struct PageSettings {
    int left = 500;
    int right = 500;
    int top = 1500;
    int bottom = 700;
    int orientation = 0;

    bool operator==(const PageSettings&) const = default;
};

namespace printmargins {

// The stored settings of `printId`, or the defaults when it has none. Throws db::DbError.
PageSettings getMargin(db::Connection& connection, int printId);
// Replaces the row of `printId` in one transaction. Throws db::DbError, leaving the row as it was.
void saveSetupInfo(db::Connection& connection, int printId, const PageSettings& settings);

} // namespace printmargins
