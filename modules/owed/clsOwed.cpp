/*
 * Opens one of the windows of money owed for the side chosen beforehand. setSide must come before
 * open, because the side starts at 0 and open refuses anything but 1 or 2. The chosen window is
 * created for the call, run modally and destroyed on return.
 */
#include "modules/owed/clsOwed.h"

#include "common/interfaces/CallerCode.h"
#include "modules/owed/frmOwedAgeing.h"
#include "modules/owed/frmOwedOpenings.h"
#include "modules/owed/frmOwedSummary.h"
#include "modules/owed/frmPayment.h"
#include "modules/owed/frmPaymentList.h"
#include "modules/owed/frmStatement.h"
#include "modules/report/ReportModule.h"
#include "platform/ui/prompts/PromptService.h"

#include <memory>

clsOwed::clsOwed()
{
    reportModule().refresh();
}

bool clsOwed::open(Window window, const QString& strSerialNo)
{
    // The caller's serial must match as well; both tests come before any window is built, and the
    // cast below relies on the side test.
    if (!callercode::matches(strSerialNo, OwedCode) || (m_side != 1 && m_side != 2))
        return false;
    const auto side = owed::Side(m_side);
    std::unique_ptr<QDialog> shown;
    switch (window) {
    case Window::Openings:
        shown = std::make_unique<frmOwedOpenings>(side);
        break;
    case Window::Payment:
        shown = std::make_unique<frmPayment>(side);
        break;
    case Window::PaymentList:
        shown = std::make_unique<frmPaymentList>(side);
        break;
    case Window::Statement:
        shown = std::make_unique<frmStatement>(side);
        break;
    case Window::Summary:
        shown = std::make_unique<frmOwedSummary>(side);
        break;
    case Window::Ageing:
        shown = std::make_unique<frmOwedAgeing>(side);
        break;
    }
    ui::prompts().exec(*shown);
    // The result is false on every path, whether or not a window was shown.
    return false;
}
