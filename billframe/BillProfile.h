#pragma once

#include <QString>

// What makes one bill module differ from another on the shared framework: its bill kind and
// names, its rights letter, the texts of its red and blue direction, and how its lines move
// the current stock.
struct BillProfile {
    int kind = 0;
    QString defaultBillName;   // until tblMaxBillNo names the kind otherwise
    QString viewName;          // bill-kind view for loading, the journal and printing
    QString rightLetter;       // "A" gives the rights A01 (edit), A02 (check), A03 (print)
    QString redCaption;        // toolbar button and red-bill mark (退货)
    QString blueCaption;       // toolbar button of the blue direction (采购)
    int stockSign = 1;         // +1 lines add to stock, -1 they take it away
    bool negativeLines = false;  // quantity, price and amount cells may go below 0

    QString right(const char* suffix) const { return rightLetter + QLatin1String(suffix); }
    QString editorSettingsKey() const { return QStringLiteral("frmMainBill%1").arg(kind); }
};
