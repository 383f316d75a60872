#pragma once

#include "common/owed/OwedKinds.h"
#include "modules/report/ReportResultWindow.h"

class CodeBox;
class QLabel;
class QPushButton;
namespace ui { class DatePicker; }

// 客户对账单 / 供应商对账单: one party's opening balance, each checked bill and payment from the
// start date to the end date in date order with the running balance, and the closing balance.
// It prints with the shop's name above its title, to be handed to the customer; Enter or a
// double-click on a row opens its bill or payment.
class frmStatement : public ReportResultWindow {
    Q_OBJECT
public:
    explicit frmStatement(owed::Side side, QWidget* parent = nullptr);

    // The filter bar's 查询: the party typed, from the start date to the end date.
    bool findInfo();
    // Runs the statement of the party with code `code` and shows it.
    bool run(const QString& code, const QDate& from, const QDate& to);

    CodeBox* txtPartner = nullptr;
    QLabel* lblPartnerName = nullptr;
    ui::DatePicker* dtp[2] = {};
    QPushButton* cmdXPOK = nullptr;

protected:
    QStringList headerTexts() const override;
    void finishReport(rk::Report& report) override;
    void relationReport() override;

private:
    owed::Side m_side;
    QString m_partnerText;   // as printed: code and name
};
