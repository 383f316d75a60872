#include "modules/owed/OwedFilterBar.h"

#include "modules/report/ReportQuery.h"
#include "platform/ui/input/DialogKeys.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace owedfilter {

QPushButton* addQueryButton(QHBoxLayout& bar, QDialog* window, std::function<void()> query)
{
    bar.addSpacing(12);
    QPushButton* button = reportquery::addButton(bar, window, QStringLiteral("cmdXPOK"), QStringLiteral("查询(&Q)"));
    QObject::connect(button, &QPushButton::clicked, window, std::move(query));
    ui::DialogKeys::install(window, button);
    return button;
}

} // namespace owedfilter
