/*
 * Gathers the conditions of the receipts and issues detail list and turns them into a
 * movementdetail::Query for the result window. The constructor builds the boxes, more of them
 * where the session keeps all bill kinds, and then renames the kind boxes from the database. OK
 * checks the dates, translates the ticked boxes into kind numbers and closes the dialog if the
 * window's run succeeds.
 */
#include "modules/report/detail/frmGoodsInOutDetailFind.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/stockbooks/OpeningRule.h"
#include "modules/report/CodeBox.h"
#include "modules/report/detail/MovementDetail.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "platform/db/DbError.h"
#include "platform/ui/input/CodeCombo.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The bill kind that counts on both sides, see cmdXPOK_Click().
constexpr int TransferKind = 9;

} // namespace

frmGoodsInOutDetailFind::frmGoodsInOutDetailFind(frmGoodsInOutDetailResult& result) : QDialog(&result), m_result(result)
{
    setObjectName(QStringLiteral("frmGoodsInOutDetailFind"));
    setWindowTitle(QStringLiteral("收发明细表"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("条件"), this);
    auto* rows = new QVBoxLayout(frame);
    auto* dates = new QHBoxLayout;
    const reportquery::DateRange range = reportquery::addDateRange(*dates, frame, QStringLiteral("日  期："));
    dtp1[0] = range.begin;
    dtp1[1] = range.end;
    dates->addStretch();
    auto* codes = new QHBoxLayout;
    const reportquery::CodeBoxes boxes =
        reportquery::addCodeBoxes(*codes, frame, reportModule().gItemAllName + QStringLiteral("代码："), 3);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    // Without all kinds stockBox stays null, so it has to be tested before each use.
    if (session().allKinds())
        stockBox = reportquery::addStockBox(*codes, frame);
    auto* kinds = new QHBoxLayout;
    chkIn = new QCheckBox(QStringLiteral("入库单"), frame);
    chkOut = new QCheckBox(QStringLiteral("出库单"), frame);
    chkCount = new QCheckBox(QStringLiteral("盘点单"), frame);
    if (session().allKinds()) {
        for (int kind : billkinds::optionKinds())
            chkKinds.insert(kind, new QCheckBox(billkinds::of(kind).name, frame));
    }
    // Everything starts ticked, so an untouched dialog asks for all kinds it offers. The three
    // fixed boxes come first, the others follow by kind number, as QMap sorts its values by key.
    for (QCheckBox* box : QList<QCheckBox*>{chkIn, chkOut, chkCount} + chkKinds.values()) {
        box->setChecked(true);
        kinds->addWidget(box);
    }
    kinds->addStretch();
    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("单据状态："), frame));
    PC = new ui::CodeCombo(frame);
    PC->setObjectName(QStringLiteral("PC0"));
    PC->addRow({QStringLiteral("审核"), QStringLiteral("1")});
    PC->addRow({QStringLiteral("全部"), QStringLiteral("2")});
    // Index 1 is the second row, 全部, so unchecked bills are listed too unless the user chooses
    // otherwise.
    PC->setCurrentIndex(1);
    status->addWidget(PC);
    status->addStretch();
    for (QHBoxLayout* row : {dates, codes, kinds, status})
        rows->addLayout(row);
    layout->addWidget(frame);
    reportquery::addDialogButtons(*layout, *this, [this] { cmdXPOK_Click(); });
    // Needs the kind boxes to exist, and has to come before the size is fixed: a longer name from
    // the database widens the size hint.
    loadBillTypeCaptions();
    setFixedSize(sizeHint());
}

// The kinds' names as the account set calls them; on an error the boxes keep theirs.
void frmGoodsInOutDetailFind::loadBillTypeCaptions()
{
    try {
        mdlMain::DbScope scope;
        if (!scope)
            return;
        // A copy, so that the three fixed kinds join the lookup without entering chkKinds, which
        // cmdXPOK_Click() walks for the additional kinds alone.
        QMap<int, QCheckBox*> boxes = chkKinds;
        boxes.insert(1, chkIn);
        boxes.insert(3, chkOut);
        boxes.insert(5, chkCount);
        // The query asks for just the kinds that have a box, so the lookup by fTypeId below finds
        // one for each row.
        scope->forEachRow(QStringLiteral("SELECT fTypeId, fNewBillName FROM tblMaxBillNo WHERE fTypeId IN (%1)")
                              .arg(OpeningRule::kindList(boxes.keys())),
                          {}, [&boxes](const db::RowView& row) {
                              // A blank name in the table leaves the box with its built-in
                              // caption.
                              if (!row.text(1).trimmed().isEmpty())
                                  boxes.value(int(row.integer(0)))->setText(row.text(1));
                          });
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
    }
}

void frmGoodsInOutDetailFind::cmdXPOK_Click()
{
    movementdetail::Query query;
    query.beginDate = dtp1[0]->isoText();
    query.endDate = dtp1[1]->isoText();
    if (reportquery::refusesRange(query.beginDate, query.endDate))
        return;
    query.codes = CodeRange(txt[0]->text(), txt[1]->text());
    // The one warehouse code serves as both ends of the range. With the box missing or blank,
    // query.warehouses is left as it was, without a condition.
    if (stockBox && !stockBox->text().trimmed().isEmpty())
        query.warehouses = movementdetail::Warehouses{std::nullopt, CodeRange(stockBox->text().trimmed(), stockBox->text().trimmed())};
    QList<int> kinds;
    if (chkIn->isChecked())
        kinds << 1;
    if (chkCount->isChecked())
        kinds << 5;
    if (chkOut->isChecked())
        kinds << 3;
    // Adds the remaining kinds in ascending order after the fixed ones: with the three fixed boxes
    // and the transfer ticked, kinds is 1, 5, 3, 9.
    for (auto box = chkKinds.cbegin(); box != chkKinds.cend(); ++box)
        if (box.value()->isChecked())
            kinds << box.key();
    // A transfer is a receipt of the warehouse it goes to and an issue of the one it leaves.
    if (kinds.contains(TransferKind)) {
        query.receiptKinds << TransferKind;
        query.issueKinds << TransferKind;
    }
    query.kinds = kinds;
    // Cell 1 of the chosen row holds the code beside the caption. For 全部, code 2, the status is
    // left unset.
    if (PC->currentCell(1) == QLatin1String("1"))
        query.bills.status = 1;
    query.priceDecimals = reportModule().intPriceNumber;
    if (m_result.run(query))
        accept();
}
