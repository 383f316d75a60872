/*
 * Builds the printable report of one receipt or payment. The sheet is read first because its kind
 * decides the template and the title; the shop's details and the head follow as values set on the
 * report, and the settled bills are supplied later, when the report asks for its records.
 */
#include "modules/owed/PaymentPrint.h"

#include "billframe/store/ShopPrint.h"
#include "common/AmountInWords.h"
#include "common/owed/OwedKinds.h"
#include "common/owed/PaymentSheet.h"
#include "modules/report/ReportPrinting.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/DisplayFormat.h"

namespace paymentprint {

namespace {

// The value passes through decimal text on its way to the grouped, two-decimal format.
QString money(double value)
{
    return ui::DisplayFormat::parse(QStringLiteral("#,###0.00")).apply(ui::DisplayFormat::decimalText(value));
}

QString nameOf(const QString& number, const QString& name)
{
    // Without a number the name stands alone, with no leading blank.
    return number.isEmpty() ? name : number + QLatin1Char(' ') + name;
}

void fillHead(rk::Report& report, const owed::PaymentSheet::Sheet& s)
{
    // The keys are plain ASCII names, turned into QString in the loop below; a new head value
    // needs only another pair here.
    const std::pair<const char*, QString> values[] = {
        {"billNo", s.billNo},
        {"dateText", s.date.toString(Qt::ISODate)},
        {"partnerText", nameOf(s.partnerNumber, s.partnerName)},
        {"accountName", s.accountName},
        {"amountText", money(s.amount)},
        {"amountInWords", AmountInWords::of(s.amount)},
        {"note", s.note},
        {"settledText", money(s.settled)},
        {"onAccountText", money(s.onAccount)},
        {"makerName", s.makerName},
        {"checkerName", s.checkerName},
    };
    for (const auto& [name, value] : values)
        report.setParameter(QString::fromLatin1(name), value);
}

} // namespace

std::unique_ptr<rk::Report> report(db::Connection& c, qint64 paymentId)
{
    const owed::PaymentSheet::Sheet sheet = owed::PaymentSheet::read(c, paymentId);
    const bool receipt = owed::sideOfPaymentKind(sheet.kind) == owed::Side::Receivable;
    auto report = std::make_unique<rk::Report>();
    reportprinting::loadTemplate(c, *report, receipt ? rk::DefaultTemplates::ReceiptSheetId : rk::DefaultTemplates::PaymentSheetId);
    report->setTitle(owed::paymentName(owed::sideOfPaymentKind(sheet.kind)));
    ShopPrint::read(c).applyShop(*report);
    fillHead(*report, sheet);
    rk::Report* target = report.get();
    // The lines are copied into the handler because `sheet` is gone by the time fetchRecord is
    // raised. The report is also the connection's context, so the raw pointer is not used after
    // the report is destroyed, and ownership stays with the returned pointer.
    QObject::connect(target, &rk::Report::fetchRecord, target, [target, lines = sheet.lines] {
        for (const owed::PaymentSheet::Line& line : lines) {
            // Each line is one record: append it, set its fields, then post it.
            target->appendRecord();
            target->fieldByName(QStringLiteral("f1")).setText(line.billNo);
            // A line without a valid date prints an empty cell.
            target->fieldByName(QStringLiteral("f2")).setText(line.date.isValid() ? line.date.toString(Qt::ISODate) : QString());
            target->fieldByName(QStringLiteral("f3")).setFloat(line.amount);
            target->postRecord();
        }
    });
    return report;
}

} // namespace paymentprint
