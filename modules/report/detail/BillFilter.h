#pragma once

#include "modules/report/CodeRange.h"

#include <QString>
#include <QVariantList>
#include <optional>

// Which bills a drill-down lists besides its dates, item and kinds: the check state its report
// ran on, and the partners of the clicked row as the summary chose and grouped them.
struct BillFilter {
    // The bills of `view` (a bill-kind view) whose `numberColumn` lies in `range` (its upper
    // bound plain) and, when given, holds `number`; an empty number stands for the bills
    // without a partner.
    struct Partner {
        QString view;
        QString numberColumn;
        std::optional<QString> number;
        CodeRange range;
    };

    std::optional<int> status;   // 1 checked, 0 unchecked; every state when not given
    std::optional<Partner> partner;

    // " AND ..." on the bill id and check-state columns (code-owned names); the values are
    // appended to `params`.
    QString condition(const QString& billIdColumn, const QString& statusColumn, QVariantList& params) const;
};
