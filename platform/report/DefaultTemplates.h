#pragma once

#include "platform/report/Template.h"

#include <QList>

namespace rk {

// The templates a new account set starts with, built from one table each so that column
// widths always fill the body of the page.
class DefaultTemplates {
public:
    // One 收款单 / 付款单 as printed from its editor: parameters billNo, dateText, partnerText,
    // amountText, amountInWords, accountName, note, settledText, onAccountText, makerName,
    // checkerName and the shop's (shopName, shopAddress, shopPhone); one record a 核销 row
    // (f1 bill number, f2 its date, f3 the amount set against it).
    static constexpr int ReceiptSheetId = 148;
    static constexpr int PaymentSheetId = 149;

    static Template bill(int kind);
    static Template report(int id);   // an unknown id gives an empty template
    // The report's template with other detail columns, titled as the table's ("title*" numeric),
    // for a report whose columns the operator chooses (the age bands of 账龄分析).
    static Template report(int id, const QStringList& columns);
    static Template userReport();
    // 盘点表: goods with their book quantity and an empty column to write the count in
    // (fields f1..f5: code, name, model, unit, book quantity; parameters warehouseText, dateText).
    static Template countSheet();
    // A bill's template with the shop's name (parameter shopName) centred above its head,
    // the head moved down to make room; one that prints the name already is returned as it is.
    static Template withShopName(Template t);
    static QList<int> billKinds();
    // The reports whose templates new sets and the program folder are given.
    static QList<int> reportIds();
    // File names of the shipped copies; report titles repeat, so report files carry the id.
    static QString billFileName(int kind);
    static QString reportFileName(int id);
    static QString userReportFileName();
};

} // namespace rk
