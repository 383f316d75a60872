// flexfill: 100,000 journal rows with tint and border into the list grid, then the last row
// brought into view; the reference is the same fill into the plainest model a table view takes.
#include "BenchCommand.h"
#include "PlainTableModel.h"

#include "platform/ui/grid/FlexGrid.h"

#include <QTableView>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 8;

QString rowText(int r)
{
    return QStringLiteral("%1\t%1\tA%1\t名称\t%2\t个\t%3\t").arg(r).arg(r * 0.5).arg(r * 1.25);
}

void fillOurs()
{
    ui::FlexGrid grid;
    grid.resize(900, 600);
    grid.setColumnCount(kCols);
    grid.setColumnFormat(4, QStringLiteral("#,###0.00"));
    grid.show();
    const ui::RowBorder sides{QColor(Qt::gray), true, false, true, true, false, false};
    grid.beginBulk();
    for (int r = 0; r < kRows; ++r) {
        const int row = grid.appendRow(rowText(r));
        grid.setRowBorder(row, sides);
        if (r % 7 == 0)
            grid.setRowBackground(row, QColor(251, 233, 138));
    }
    grid.endBulk();
    grid.setTopRow(kRows);
    grid.repaint();
}

void fillReference()
{
    PlainTableModel model(kCols);
    QTableView view;
    view.resize(900, 600);
    view.setModel(&model);
    view.show();
    model.beginFill();
    for (int r = 0; r < kRows; ++r)
        model.appendRow(rowText(r).split(QLatin1Char('\t')), r % 7 == 0 ? QColor(251, 233, 138) : QColor());
    model.endFill();
    view.scrollTo(model.index(kRows - 1, 0));
    view.repaint();
}

int run()
{
    compareRuns("flexfill", fillOurs, fillReference);
    return 0;
}

const BenchCommand command("flexfill", run);

} // namespace
