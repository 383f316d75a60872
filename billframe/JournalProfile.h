#pragma once

#include <QList>
#include <QString>

// How one module's query dialog and journal differ from the others', held in its BillProfile.
// The defaults are those of the inbound module; the bill kind, view, rights letter and
// direction texts come from the table of bill kinds. The query dialog shows as many condition
// boxes as are listed here.
struct JournalProfile {
    // A simple condition box: its label, the basic-data class its picker lists (0: none),
    // whether a pick gives the name instead of the code, and the view column it is matched on.
    struct TextBox {
        QString label;
        int pickerClass = 0;
        bool pickName = false;
        QString column;
    };

    QString periodKey = QStringLiteral("A1");        // settings QvStock: the remembered period
    QString lockColumnsKey = QStringLiteral("A1");   // settings LockCols: frozen list columns
    QString widthSuffix = QStringLiteral("C");       // saved widths under frmMainBillResult<kind><suffix>
    QList<TextBox> boxes = {
        {QStringLiteral("供应商代码："), 2, false, QStringLiteral("fsupplyidnumber")},
        {QStringLiteral("供应商名称："), 2, true, QStringLiteral("fsupplyidname")},
        {QStringLiteral("货品代码："), 3, false, QStringLiteral("fitemidnumber")},
        {QStringLiteral("货品名称："), 3, true, QStringLiteral("fitemidname")},
        {QStringLiteral("规格型号："), 0, false, QStringLiteral("fmodel")},
        {QStringLiteral("备注："), 0, false, QStringLiteral("fmemory")},
    };
    bool selectionPresets = true;   // choosing bills for another module fixes 审核 and 正常
    bool offersAppend = true;       // the selection menu offers 追加 as well as 下推

    QString widthKey(int kind) const { return QStringLiteral("frmMainBillResult%1").arg(kind) + widthSuffix; }
};
