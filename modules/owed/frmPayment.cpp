/*
 * Enters one receipt from a customer, or one payment to a supplier, and sets it against that
 * party's open bills. The fields and grid hold the working copy, m_shown ties grid rows to
 * m_bills, and gathered() turns the screen back into a payment for the totals and the save.
 * Saving, deleting and checking share one path: an earlier write of unknown outcome is settled
 * first, then the write is made, and showDone() shows the result or doneAfterAll() sorts out the
 * failure. m_dirty holds back checking and printing until changes are saved, and makes leaving ask
 * first.
 */
#include "modules/owed/frmPayment.h"

#include "common/BillKinds.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "common/windows/WriteOutcome.h"
#include "modules/owed/PartnerLookup.h"
#include "modules/owed/PaymentPrint.h"
#include "modules/owed/SettlementPlan.h"
#include "modules/report/CodeBox.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/CellFormat.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/input/EnterMovesFocus.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/prompts/SaveQuestion.h"
#include "platform/ui/widgets/KeyedToolBar.h"
#include "platform/db/TextBounds.h"

#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kLargest = 999999999999.99;

// The English locale groups thousands with commas whatever the system is set to: 1234.5 is shown
// as 1,234.50.
QString money(double value)
{
    return QLocale(QLocale::English).toString(value, 'f', 2);
}

// The amount typed (settlementplan::readMoney): 0 when empty, none when it is no figure, finer
// than a cent or too large.
std::optional<double> amountOf(const QString& typed)
{
    // The limit is put on the absolute value, so a negative figure passes here; fillInOrder()
    // turns it down itself.
    const std::optional<double> amount = settlementplan::readMoney(typed).amount;
    if (!amount || std::abs(*amount) > kLargest)
        return std::nullopt;
    return amount;
}

// An item of kind 0 has no bill kind to look up, so its number text stands in as the kind;
// showBills() leaves its date blank as well.
QString kindName(const owed::PaymentStore::OpenBill& item)
{
    return item.kind == 0 ? item.billNo : billkinds::of(item.kind).name;
}

} // namespace

frmPayment::frmPayment(owed::Side side, qint64 paymentId, QWidget* parent) : QDialog(parent), m_side(side)
{
    const QString partner = owed::partnerName(side);
    const bool receipt = side == owed::Side::Receivable;
    setObjectName(QStringLiteral("frmPayment"));
    setWindowTitle(paymentName());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    QAction* previewItem = file->addAction(QStringLiteral("打印预览"), this, &frmPayment::preview);
    previewItem->setObjectName(QStringLiteral("MenuPreview"));
    QAction* printItem = file->addAction(QStringLiteral("打印"), this, &frmPayment::print);
    printItem->setObjectName(QStringLiteral("MenuPrint"));
    printItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("MenuExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    QAction* fill = edit->addAction(QStringLiteral("自动核销（按日期先后）"), this, &frmPayment::fillInOrder);
    fill->setObjectName(QStringLiteral("MenuFillInOrder"));
    QAction* clearRows = edit->addAction(QStringLiteral("清除核销"), this, [this] {
        for (int row = 1; row < fps1->rowCount(); ++row)
            fps1->setText(row, ThisTime, QString());
        edited();
        showTotals();
    });
    clearRows->setObjectName(QStringLiteral("MenuClearRows"));

    Toolbar1 = new ui::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->addButton(QStringLiteral("New"), QStringLiteral("新增"));
    Toolbar1->addButton(QStringLiteral("Save"), QStringLiteral("保存"));
    Toolbar1->addButton(QStringLiteral("Delete"), QStringLiteral("删除"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Check"), QStringLiteral("审核"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Fill"), QStringLiteral("自动核销"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Preview"), QStringLiteral("预览"));
    Toolbar1->addButton(QStringLiteral("Print"), QStringLiteral("打印"));
    Toolbar1->addSeparatorItem();
    Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("关闭"));
    Toolbar1->setShortcut(QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    Toolbar1->setShortcut(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Toolbar1->setShortcut(QStringLiteral("Check"), QKeySequence(Qt::Key_F9));
    Toolbar1->setShortcut(QStringLiteral("Fill"), QKeySequence(Qt::Key_F8));
    connect(Toolbar1, &ui::KeyedToolBar::clicked, this, &frmPayment::onToolbar);

    auto* title = new QLabel(paymentName(), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    txtBillNo = new QLineEdit(this);
    txtBillNo->setObjectName(QStringLiteral("txtBillNo"));
    // The number can be typed only when the setting is 1; otherwise the box is read-only and out
    // of the focus order. gathered() follows the same setting when it decides which number to
    // send.
    txtBillNo->setReadOnly(session().gIsUpdateBillNo != 1);
    txtBillNo->setFocusPolicy(session().gIsUpdateBillNo == 1 ? Qt::StrongFocus : Qt::NoFocus);
    dtpDate = new ui::DatePicker(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    txtPartner = new CodeBox(int(side), this);
    txtPartner->setObjectName(QStringLiteral("txtPartner"));
    txtPartner->setEnterMovesOn(false);
    txtPartner->setKeepOnCancel(true);
    txtPartner->setToolTip(QStringLiteral("输入%1代码，或按 F7 选择").arg(partner));
    lblPartnerName = new QLabel(this);
    lblPartnerName->setObjectName(QStringLiteral("lblPartnerName"));
    lblPartnerName->setMinimumWidth(220);
    txtAmount = new QLineEdit(this);
    txtAmount->setObjectName(QStringLiteral("txtAmount"));
    txtAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboAccount = new QComboBox(this);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    cboAccount->setMinimumWidth(160);
    txtNote = new QLineEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    txtNote->setMaxLength(db::TextBounds::kChars);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("单据编号："), this), 0, 0);
    head->addWidget(txtBillNo, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("日期："), this), 0, 3);
    head->addWidget(dtpDate, 0, 4);
    head->addWidget(lblStatus, 0, 5);
    head->addWidget(new QLabel(partner + QStringLiteral("："), this), 1, 0);
    head->addWidget(txtPartner, 1, 1);
    head->addWidget(txtPartner->seekButton(), 1, 2);
    head->addWidget(lblPartnerName, 1, 3, 1, 3);
    head->addWidget(new QLabel(receipt ? QStringLiteral("收款金额：") : QStringLiteral("付款金额："), this), 2, 0);
    head->addWidget(txtAmount, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("结算账户："), this), 2, 3);
    head->addWidget(cboAccount, 2, 4);
    head->addWidget(new QLabel(QStringLiteral("备注："), this), 3, 0);
    head->addWidget(txtNote, 3, 1, 1, 5);
    head->setColumnStretch(5, 1);

    fps1 = new ui::SpreadGrid(this);
    fps1->setObjectName(QStringLiteral("fps1"));
    fps1->setColumnCount(ThisTime + 1);
    fps1->setRowHeaderVisible(false);
    // Indexed by column number, as the widths are, with a blank entry for the hidden bill id. The
    // loop below locks each column it sets up except ThisTime, where the shares are typed.
    const QStringList titles{QString(), QStringLiteral("单据日期"), QStringLiteral("单据编号"), QStringLiteral("单据类型"),
                             QStringLiteral("单据金额"), QStringLiteral("已核销"), QStringLiteral("可核销"),
                             QStringLiteral("本次核销")};
    const double widths[] = {0, 12, 20, 14, 14, 14, 14, 14};
    for (int col = Date; col <= ThisTime; ++col) {
        fps1->setText(0, col, titles.at(col));
        fps1->setColumnWidth(col, widths[col]);
        fps1->setColumnLocked(col, col != ThisTime);
    }
    fps1->setColumnHidden(BillId, true);
    fps1->fitColumnsToContents();
    for (int col : {Amount, Settled, Open})
        fps1->setColumnFormat(col, ui::CellFormat::number(2));
    // A credit's rows are negative: the sign is checked against the item's on the save.
    // Money is kept to the cent: a finer figure is refused, never rounded without a word.
    ui::CellFormat share = ui::CellFormat::number(2, -kLargest, kLargest);
    share.exactPlaces = true;
    fps1->setColumnFormat(ThisTime, share);
    connect(fps1, &ui::SpreadGrid::edited, this, [this](int, int col) {
        if (col == ThisTime) {
            edited();
            showTotals();
        }
    });

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    auto* hint = new QLabel(QStringLiteral("F8 按日期先后把金额核销到各单据；本次核销可逐张修改，未核销的部分留作%1。")
                                .arg(receipt ? QStringLiteral("预收款") : QStringLiteral("预付款")),
                            this);
    hint->setObjectName(QStringLiteral("lblHint"));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Toolbar1);
    layout->addWidget(title);
    layout->addLayout(head);
    layout->addWidget(hint);
    layout->addWidget(fps1, 1);
    layout->addWidget(lblTotals);
    layout->addWidget(lblMessage);
    resize(960, 620);

    // editingFinished also comes when the box is left unchanged. Comparing with the code last
    // taken keeps that from loading the bills again and wiping the shares already typed.
    connect(txtPartner, &QLineEdit::editingFinished, this, [this] {
        if (txtPartner->text().trimmed() != m_partnerCode)
            takePartner();
    });
    // A bad amount is reported as soon as the box is left; the totals are still refreshed and
    // count such an amount as 0.
    connect(txtAmount, &QLineEdit::editingFinished, this, [this] {
        typedAmount(true);
        showTotals();
    });
    // textEdited comes from typing and not from setText(), so load() and clear() can fill these
    // boxes without marking the payment as changed. activated below likewise answers to the
    // operator's choice alone.
    for (QLineEdit* box : {txtAmount, txtNote, txtBillNo})
        connect(box, &QLineEdit::textEdited, this, &frmPayment::edited);
    connect(dtpDate, &ui::DatePicker::dateEntered, this, [this](const QDate&) { edited(); });
    connect(cboAccount, qOverload<int>(&QComboBox::activated), this, &frmPayment::edited);
    ui::EnterMovesFocus::install(this, {dtpDate, txtPartner, txtAmount, cboAccount, txtNote, fps1});

    // The accounts are read first, because load() finds the payment's account in the list by id
    // and clear() selects its first entry.
    readAccounts();
    if (paymentId > 0)
        load(paymentId);
    else
        clear();
}

void frmPayment::onToolbar(const QString& key)
{
    if (key == QLatin1String("New"))
        newPayment();
    else if (key == QLatin1String("Save"))
        save();
    else if (key == QLatin1String("Delete"))
        removePayment();
    else if (key == QLatin1String("Check"))
        toggleCheck();
    else if (key == QLatin1String("Fill"))
        fillInOrder();
    else if (key == QLatin1String("Preview"))
        preview();
    else if (key == QLatin1String("Print"))
        print();
    else if (key == QLatin1String("Exit"))
        reject();
}

bool frmPayment::readAccounts()
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        cboAccount->clear();
        // The account's id travels as the item's data: load() searches by it and gathered() reads
        // it back.
        for (const owed::PaymentStore::Account& a : owed::PaymentStore::accounts(*db))
            cboAccount->addItem(a.name, a.id);
    } catch (const db::DbError& e) {
        refuse(QStringLiteral("读取结算账户失败。\n") + e.message());
        return false;
    }
    return true;
}

// Puts the window into the state of a new payment. An m_id of 0 marks it as not yet stored, and
// the bills, the row map and the grid rows are emptied together because each row is looked up
// through the other two.
void frmPayment::clear()
{
    m_id = 0;
    m_status = 0;
    m_partnerId = 0;
    m_partnerCode.clear();
    m_bills.clear();
    m_shown.clear();
    txtBillNo->clear();
    txtBillNo->setPlaceholderText(QStringLiteral("保存时自动编号"));
    dtpDate->setDate(QDate::currentDate());
    txtPartner->clear();
    lblPartnerName->clear();
    txtAmount->clear();
    cboAccount->setCurrentIndex(cboAccount->count() > 0 ? 0 : -1);
    txtNote->clear();
    fps1->setRowCount(1);
    lblMessage->clear();
    // Reset after the fields are set, so that nothing they signal on the way leaves an empty form
    // marked as changed.
    m_dirty = false;
    showState();
    showTotals();
    dtpDate->setFocus();
}

// The payment and its party are both read before any field changes, so a failed read or a payment
// no longer there leaves the window showing what it had.
bool frmPayment::load(qint64 id)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    std::optional<owed::PaymentStore::Payment> p;
    std::optional<Partner> partner;
    try {
        p = owed::PaymentStore::load(*db, id);
        if (p)
            partner = Partner::byId(*db, m_side, p->partnerId);
    } catch (const db::DbError& e) {
        refuse(QStringLiteral("读取%1失败。\n").arg(paymentName()) + e.message());
        return false;
    }
    if (!p) {
        refuse(QStringLiteral("这张%1已经不在账套中（可能已被删除）。").arg(paymentName()));
        return false;
    }
    m_id = p->id;
    m_status = p->status;
    m_partnerId = p->partnerId;
    // When the party is not found its code and name stay blank, but m_partnerId keeps the id
    // stored in the payment.
    m_partnerCode = partner ? partner->number : QString();
    txtBillNo->setText(p->billNo);
    dtpDate->setDate(p->date);
    txtPartner->setText(m_partnerCode);
    lblPartnerName->setText(partner ? partner->name : QString());
    txtAmount->setText(QString::number(p->amount, 'f', 2));
    // findData() gives -1 for an account not in the list, which leaves the box with nothing
    // selected; gathered() then reads the account as 0.
    cboAccount->setCurrentIndex(cboAccount->findData(p->accountId));
    txtNote->setText(p->note);
    m_dirty = false;
    showBills(p->rows);
    showState();
    return true;
}

// Loads the party's bills and lays them out with the shares given in `rows`; an empty list leaves
// the share column blank. Without a party there is nothing to read, and the grid ends up with its
// titles alone.
bool frmPayment::showBills(const QList<owed::PaymentStore::Settlement>& rows)
{
    m_bills.clear();
    m_shown.clear();
    if (m_partnerId > 0) {
        mdlMain::DbScope db;
        if (!db)
            return false;
        try {
            m_bills = owed::PaymentStore::openBills(*db, m_side, m_partnerId, m_id);
        } catch (const db::DbError& e) {
            refuse(QStringLiteral("读取%1的未结单据失败。\n").arg(owed::partnerName(m_side)) + e.message());
            return false;
        }
    }
    // Shares are added up by bill, so two rows of 30 and 20 on the same bill appear as 50 in its
    // one cell.
    QHash<qint64, double> given;
    for (const owed::PaymentStore::Settlement& s : rows)
        given[s.billId] += s.amount;
    // The items with something open, debts and credits, and those this payment already sets
    // against; settled ones have nothing to take.
    for (int i = 0; i < m_bills.size(); ++i) {
        // m_shown keeps indexes into m_bills. With three bills of which the second is settled and
        // has no share here, it holds 0 and 2, so grid row 2 shows m_bills[2]. Code that goes from
        // a row to its bill must pass through m_shown.
        const owed::PaymentStore::OpenBill& b = m_bills.at(i);
        if (given.contains(b.billId) || settlementplan::cents(b.open) != 0)
            m_shown << i;
    }
    // Filling the grid is not an edit by the operator, so its signals are held back and m_dirty
    // stays as it was.
    const QSignalBlocker quiet(fps1);
    fps1->setRowCount(1);
    fps1->setRowCount(int(m_shown.size()) + 1);
    for (int r = 1; r <= m_shown.size(); ++r) {
        const owed::PaymentStore::OpenBill& b = m_bills.at(m_shown.at(r - 1));
        fps1->setText(r, BillId, QString::number(b.billId));
        fps1->setText(r, Date, b.kind == 0 ? QString() : b.date.toString(Qt::ISODate));
        fps1->setText(r, BillNo, b.billNo);
        fps1->setText(r, Kind, kindName(b));
        fps1->setNumber(r, Amount, b.amount);
        fps1->setNumber(r, Settled, b.settled);
        fps1->setNumber(r, Open, b.open);
        // A bill without a share keeps an empty cell rather than 0.00.
        if (given.contains(b.billId))
            fps1->setNumber(r, ThisTime, given.value(b.billId));
    }
    if (!m_shown.isEmpty()) {
        fps1->setActiveCell(1, ThisTime, ui::Notify::No);
        fps1->setLeftColumn(Date);   // the bills stay in view beside the cell
    }
    showTotals();
    return true;
}

// Takes the typed code as the payment's party. The shares start blank again, because those in the
// grid belonged to the former party's bills.
bool frmPayment::takePartner()
{
    const QString code = txtPartner->text().trimmed();
    if (code.isEmpty()) {
        m_partnerId = 0;
        m_partnerCode.clear();
        lblPartnerName->clear();
        showBills({});
        return false;
    }
    const std::optional<Partner> found = Partner::typed(m_side, code);
    // The former party stays in m_partnerId and m_partnerCode. The text therefore still differs
    // from the code last taken, and the lookup runs again when the box is left or the payment
    // saved.
    if (!found) {
        txtPartner->setFocus();
        txtPartner->selectAll();
        return false;
    }
    m_partnerId = found->id;
    m_partnerCode = found->number;
    // The stored number replaces what was typed, so later comparisons with m_partnerCode find no
    // difference.
    txtPartner->setText(found->number);
    lblPartnerName->setText(found->name);
    edited();
    return showBills({});
}

// Returns the amount, or none when it cannot be used. With `tell` the operator is given the reason
// and the cursor goes back to the box.
std::optional<double> frmPayment::typedAmount(bool tell)
{
    const QString what = m_side == owed::Side::Receivable ? QStringLiteral("收款金额") : QStringLiteral("付款金额");
    const std::optional<double> amount = amountOf(txtAmount->text());
    if (amount)
        return amount;
    if (tell) {
        // amountOf() gives none both for an unreadable figure and for one above the limit, so the
        // text is read again to tell them apart: a figure that reads well here must have been too
        // large.
        const settlementplan::Share reading = settlementplan::readMoney(txtAmount->text());
        refuse(reading.amount ? QStringLiteral("%1过大，请核对后重新输入。").arg(what) : what + QStringLiteral("：") + reading.problem);
        txtAmount->setFocus();
        txtAmount->selectAll();
    }
    return std::nullopt;
}

// Builds the payment from the screen without reporting anything: an unreadable amount counts as 0
// and an unreadable share is left out. That lets showTotals() call it at any moment, while save()
// must run typedAmount() and sharesRead() before it so that nothing is dropped unnoticed.
owed::PaymentStore::Payment frmPayment::gathered() const
{
    owed::PaymentStore::Payment p;
    p.id = m_id;
    p.kind = owed::paymentKind(m_side);
    // With the setting at 1 the typed number is sent. Otherwise a stored payment keeps its number,
    // and a new one is sent without any, to be numbered on saving as the placeholder promises.
    p.billNo = session().gIsUpdateBillNo == 1 ? txtBillNo->text().trimmed() : (m_id > 0 ? txtBillNo->text() : QString());
    p.date = dtpDate->date();
    p.partnerId = m_partnerId;
    p.amount = amountOf(txtAmount->text()).value_or(0);
    p.accountId = cboAccount->currentData().toLongLong();
    p.note = txtNote->text().trimmed();
    for (int r = 1; r < fps1->rowCount(); ++r) {
        const owed::PaymentStore::OpenBill& item = m_bills.at(m_shown.at(r - 1));
        const double amount = settlementplan::readShare(fps1->text(r, ThisTime), item).amount.value_or(0);
        // Compared in whole cents, so a share typed as 0.00 makes no row, just as an empty cell
        // does.
        if (settlementplan::cents(amount) != 0)
            p.rows << owed::PaymentStore::Settlement{item.billId, amount};
    }
    return p;
}

// Reads the shares from the top and stops at the first that cannot be read, marking it red and
// putting the cursor there. A cell that now reads well loses its red on the way.
bool frmPayment::sharesRead()
{
    for (int r = 1; r < fps1->rowCount(); ++r) {
        const owed::PaymentStore::OpenBill& item = m_bills.at(m_shown.at(r - 1));
        const settlementplan::Share share = settlementplan::readShare(fps1->text(r, ThisTime), item);
        fps1->setCellTextColor(r, ThisTime, share.amount ? QColor() : QColor(Qt::red));
        if (!share.amount) {
            fps1->setActiveCell(r, ThisTime, ui::Notify::No);
            refuse(QStringLiteral("核销表第%1行（%2）：%3请改正后再保存。").arg(r).arg(item.billNo, share.problem));
            return false;
        }
    }
    return true;
}

void frmPayment::showTotals()
{
    const owed::PaymentStore::Payment p = gathered();
    double settled = 0;
    for (const owed::PaymentStore::Settlement& s : p.rows)
        settled += s.amount;
    // What the listed bills have open, added with its sign: 100 on one and -30 on another give 70.
    // The shares being typed do not change this sum.
    double open = 0;
    for (int i : std::as_const(m_shown))
        open += m_bills.at(i).open;
    lblTotals->setText(QStringLiteral("未核销单据合计：%1        本次核销合计：%2        留作%3：%4")
                           .arg(money(open), money(settled),
                                m_side == owed::Side::Receivable ? QStringLiteral("预收款") : QStringLiteral("预付款"),
                                money(settlementplan::onAccount(p))));
}

// Brings the widgets into line with m_id, m_status and the bill number, so these must be set
// before the call. A checked payment has its fields and grid shut, and its check button undoes the
// check.
void frmPayment::showState()
{
    const bool checked = isChecked();
    lblStatus->setText(checked ? QStringLiteral("已审核") : m_id > 0 ? QStringLiteral("未审核") : QStringLiteral("新单据"));
    for (QWidget* w : std::initializer_list<QWidget*>{dtpDate, txtPartner, txtAmount, cboAccount, txtNote})
        w->setEnabled(!checked);
    txtPartner->seekButton()->setEnabled(!checked);
    fps1->setReadOnly(checked);
    if (QAction* check = Toolbar1->byKey(QStringLiteral("Check")))
        check->setText(checked ? QStringLiteral("反审核") : QStringLiteral("审核"));
    // The keys here, and the object names below, must match those given in the constructor,
    // because what is found is used directly.
    for (const char* key : {"Save", "Delete", "Fill"})
        Toolbar1->byKey(QLatin1String(key))->setEnabled(!checked);
    for (const char* key : {"Preview", "Print"})
        Toolbar1->byKey(QLatin1String(key))->setEnabled(mayPrint());
    for (const char* name : {"MenuPreview", "MenuPrint"})
        findChild<QAction*>(QLatin1String(name))->setEnabled(mayPrint());
    setWindowTitle(m_id > 0 ? QString(paymentName() + QStringLiteral(" - ") + txtBillNo->text()) : QString(QStringLiteral("新增") + paymentName()));
}

// Spreads the amount over the listed bills, replacing the shares typed so far. A checked payment
// is left as it is.
void frmPayment::fillInOrder()
{
    if (isChecked())
        return;
    fps1->commitEdit();
    const std::optional<double> amount = typedAmount(true);
    if (!amount)
        return;
    // Only an amount of at least one cent can be spread; zero or less is refused, and the cursor
    // goes to the amount.
    if (settlementplan::cents(*amount) <= 0) {
        refuse(QStringLiteral("请先输入%1，再自动核销。")
                   .arg(m_side == owed::Side::Receivable ? QStringLiteral("收款金额") : QStringLiteral("付款金额")));
        txtAmount->setFocus();
        return;
    }
    QList<owed::PaymentStore::OpenBill> shown;
    for (int i : std::as_const(m_shown))
        shown << m_bills.at(i);
    // The shares come back in the order of the bills passed in, which is the grid's order, so the
    // share at index 0 belongs to row 1. A share of zero cents blanks its cell, clearing what
    // stood there.
    const QList<double> shares = settlementplan::fillInOrder(shown, *amount);
    // Without this, each cell set could run the edited handler and its totals; both are done once
    // after the loop instead.
    const QSignalBlocker quiet(fps1);
    for (int r = 1; r <= shares.size(); ++r) {
        if (settlementplan::cents(shares.at(r - 1)) != 0)
            fps1->setNumber(r, ThisTime, shares.at(r - 1));
        else
            fps1->setText(r, ThisTime, QString());
    }
    edited();
    showTotals();
}

// The order matters: an open cell is committed, an earlier write settled, and the date, party,
// amount and shares are taken in before gathered() reads the screen. One connection serves the
// whole run, from settling the earlier write to reloading the stored payment.
bool frmPayment::save()
{
    if (isChecked()) {
        refuse(QStringLiteral("这张%1已审核，不能修改。要修改请先反审核。").arg(paymentName()));
        return false;
    }
    // A figure the cell refused (told) is mended first, never saved as the cell's old one.
    if (fps1->isEditing() && !fps1->commitEdit())
        return false;
    mdlMain::DbScope db;
    if (!db)
        return false;
    // A save whose answer was lost is never made twice: whether it is in the set is learned first.
    if (const Earlier earlier = settleEarlier(*db); earlier != Earlier::None)
        return earlier == Earlier::Done;
    // A date that cannot be taken from the box ends the save here.
    if (!dtpDate->takeTyped())
        return false;
    // Ctrl+S can arrive while the cursor is still in the party box, before editingFinished, so a
    // changed code is taken here. The new party's bills are then listed without shares.
    if (txtPartner->text().trimmed() != m_partnerCode && !takePartner())
        return false;
    if (!typedAmount(true) || !sharesRead())
        return false;
    const owed::PaymentStore::Payment p = gathered();
    // The check is given all of m_bills, including the settled ones the grid leaves out.
    if (const QString why = settlementplan::refusal(m_side, p, m_bills); !why.isEmpty()) {
        refuse(why);
        return false;
    }
    owed::PaymentStore::Saved saved;
    try {
        saved = owed::PaymentStore::save(*db, p);
    } catch (const db::DbError& e) {
        return doneAfterAll(*db, e, Work::Save, p.id, QStringLiteral("%1没有保存，账套未作任何改动。").arg(paymentName()));
    }
    // For a new payment p.id is 0, and the id the store returned is passed beside it. The key is
    // read from the connection that made the write.
    showDone(*db, {db->writeKey(), Work::Save, p.id}, saved.id);
    return true;
}

bool frmPayment::newPayment()
{
    if (!mayLeave())
        return false;
    clear();
    return true;
}

bool frmPayment::removePayment()
{
    if (m_id <= 0) {
        refuse(QStringLiteral("这张%1还没有保存，无需删除。").arg(paymentName()));
        return false;
    }
    if (isChecked()) {
        refuse(QStringLiteral("这张%1已审核，不能删除。要删除请先反审核。").arg(paymentName()));
        return false;
    }
    // Asked before a connection is opened, and the number in the question lets the operator see
    // which payment goes.
    if (!ui::prompts().ask(QStringLiteral("确实要删除%1 %2 吗？删除后不能恢复。").arg(paymentName(), txtBillNo->text())))
        return false;
    mdlMain::DbScope db;
    if (!db)
        return false;
    // If the earlier write proves to be stored, showDone() has already changed what the window
    // shows. The delete is therefore not carried on against it; the operator has to ask again.
    if (const Earlier earlier = settleEarlier(*db); earlier != Earlier::None)
        return false;
    try {
        owed::PaymentStore::remove(*db, m_id);
    } catch (const db::DbError& e) {
        return doneAfterAll(*db, e, Work::Remove, m_id, QStringLiteral("%1没有删除。").arg(paymentName()));
    }
    showDone(*db, {db->writeKey(), Work::Remove, m_id});
    return true;
}

// Checks an unchecked payment and unchecks a checked one, both under the same right. The store
// works on the saved payment by its id, so unsaved changes are refused first; otherwise the
// figures checked would not be those on the screen.
bool frmPayment::toggleCheck()
{
    if (m_id <= 0 || m_dirty) {
        refuse(QStringLiteral("请先保存%1（Ctrl+S），再审核。").arg(paymentName()));
        return false;
    }
    if (!mdlMain::isHaveRight(owed::rightOf(m_side, owed::Work::Check)))
        return false;
    mdlMain::DbScope db;
    if (!db)
        return false;
    if (const Earlier earlier = settleEarlier(*db); earlier != Earlier::None)
        return false;
    // Decided after settleEarlier(), and kept in a variable because showDone() and the messages
    // need to know which way it went even after the status has changed.
    const Work work = isChecked() ? Work::Uncheck : Work::Check;
    try {
        owed::PaymentStore::check(*db, m_id, work == Work::Check);
    } catch (const db::DbError& e) {
        return doneAfterAll(*db, e, work, m_id, QStringLiteral("%1没有%2。").arg(paymentName(), verb(work)));
    }
    showDone(*db, {db->writeKey(), work, m_id});
    return true;
}

// The word is put into messages and into the record of the write. Remove leaves the switch and
// takes the last return, which also gives the function a value on every path.
QString frmPayment::verb(Work work)
{
    switch (work) {
    case Work::Save:
        return QStringLiteral("保存");
    case Work::Check:
        return QStringLiteral("审核");
    case Work::Uncheck:
        return QStringLiteral("反审核");
    case Work::Remove:
        break;
    }
    return QStringLiteral("删除");
}

// Finds out what became of a write whose answer was lost. None means nothing is pending or the
// write was not stored, so the caller may go on. Done means it was stored and is now shown.
// Unknown keeps m_unsettled, so the next save, delete or check asks again before writing.
frmPayment::Earlier frmPayment::settleEarlier(db::Connection& c)
{
    if (!m_unsettled)
        return Earlier::None;
    // A copy, because m_unsettled is emptied below while showDone() still needs the key, the kind
    // of work and the id.
    const Unsettled lost = *m_unsettled;
    const WriteOutcome::Found found = WriteOutcome::learn(this, c, lost.key, verb(lost.work));
    if (found == WriteOutcome::Found::Unknown) {
        refuse(WriteOutcome::unknownText(verb(lost.work), c));
        return Earlier::Unknown;
    }
    m_unsettled.reset();
    if (found == WriteOutcome::Found::NotStored)
        return Earlier::None;
    showDone(c, lost);
    return Earlier::Done;
}

// Decides what a failed write means. Any failure other than an unknown outcome is reported with
// `notDone` and ends there. An unknown outcome is noted and looked up at once, so a write that did
// reach the books still counts as done and returns true.
bool frmPayment::doneAfterAll(db::Connection& c, const db::DbError& failure, Work work, qint64 id, const QString& notDone)
{
    if (failure.kind() != db::DbError::Kind::OutcomeUnknown) {
        refuse(notDone + QLatin1Char('\n') + failure.message());
        return false;
    }
    // Noted before the lookup: if the outcome cannot be learned now either, the key is still there
    // for the next attempt.
    m_unsettled = Unsettled{c.writeKey(), work, id};
    switch (settleEarlier(c)) {
    case Earlier::Done:
        return true;
    case Earlier::Unknown:
        return false;
    case Earlier::None:
        break;
    }
    // By now the write is known not to have been stored, so the advice given is that for a lost
    // connection and not the failure's own text about an unknown outcome.
    refuse(notDone + QLatin1Char('\n') + db::DbError::advice(db::DbError::Kind::Disconnected));
    return false;
}

// Shows a write that is known to be stored. After a delete the form is emptied; after other work
// the payment is loaded again, so the screen carries the number, status and open amounts as
// stored.
void frmPayment::showDone(db::Connection& c, const Unsettled& done, qint64 storedId)
{
    if (done.work == Work::Remove) {
        // The number is kept for the message, and remember() reads the window's fields, so both
        // must come before clear().
        const QString number = txtBillNo->text();
        remember(c, done);
        clear();
        lblMessage->setText(QStringLiteral("已删除%1 %2。").arg(paymentName(), number));
        return;
    }
    // A change to payment 12 gives 12. A new payment stored as 57 has 0 in done.id and takes 57
    // from storedId. When the answer to a new payment's save was lost both are 0, and the id is
    // looked up by the write's key.
    qint64 id = done.id != 0 ? done.id : storedId;
    try {
        if (id == 0)
            id = owed::PaymentStore::savedBy(c, done.key).value_or(owed::PaymentStore::Saved{}).id;
    } catch (const db::DbError&) {
        // Not found now: the clerk is told where to look.
    }
    // The write has been made even though it cannot be shown, so the message tells the clerk where
    // to look and not to do it again.
    if (id == 0 || !load(id)) {
        refuse(QStringLiteral("%1已经%2，但程序无法显示它。请关闭窗口后在%1查询中查看，不要再%2一次。").arg(paymentName(), verb(done.work)));
        return;
    }
    // After load(), so that the record and the message carry the stored number, which a new
    // payment did not have before.
    remember(c, done);
    lblMessage->setText(QStringLiteral("已%1%2 %3。").arg(verb(done.work), paymentName(), txtBillNo->text()));
}

// Number, date and id are read from the window, so it must be showing the payment in question when
// this is called.
void frmPayment::remember(db::Connection& c, const Unsettled& done)
{
    db::SavedBill saved{done.key, paymentName(), txtBillNo->text(), dtpDate->date(), m_id};
    // True for a save of a payment that already had an id; a first save has 0 there and is
    // recorded as new.
    saved.changed = done.work == Work::Save && done.id != 0;
    if (done.work != Work::Save)
        saved.work = verb(done.work);
    c.rememberSaved(saved);
}

// Sets the state of the print buttons and menu items in showState(). createReport() checks the
// right again when printing is asked for.
bool frmPayment::mayPrint() const
{
    return m_id > 0 && mdlMain::hasRight(session().rights, session().isAdmin(), owed::rightOf(m_side, owed::Work::Print));
}

// The report is built from the stored payment by id, not from the screen, so unsaved changes are
// refused; otherwise the paper would differ from what is shown. The open cell is committed first
// so that a share still being typed counts as such a change. A null result makes preview() and
// print() return false.
std::unique_ptr<rk::Report> frmPayment::createReport()
{
    fps1->commitEdit();
    if (m_id <= 0 || m_dirty) {
        refuse(QStringLiteral("请先保存%1（Ctrl+S），再打印。").arg(paymentName()));
        return nullptr;
    }
    if (!mdlMain::isHaveRight(owed::rightOf(m_side, owed::Work::Print)))
        return nullptr;
    mdlMain::DbScope db;
    if (!db)
        return nullptr;
    try {
        return paymentprint::report(*db, m_id);
    } catch (const db::DbError& e) {
        refuse(QStringLiteral("%1没有打印。\n").arg(paymentName()) + e.message());
    }
    return nullptr;
}

bool frmPayment::preview()
{
    const std::unique_ptr<rk::Report> report = createReport();
    return report && report->printPreview(this);
}

bool frmPayment::print()
{
    const std::unique_ptr<rk::Report> report = createReport();
    return report && report->print(this, true);
}

// A checked payment is never marked as changed, so closing it asks nothing.
void frmPayment::edited()
{
    if (!isChecked())
        m_dirty = true;
}

void frmPayment::refuse(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Warning);
}

// True when nothing is unsaved or when the question has been settled. The question is given save()
// to run, so saving on the way out passes the same checks as the button.
bool frmPayment::mayLeave()
{
    fps1->commitEdit();
    return !m_dirty
           || ui::maySetChangesAside(QStringLiteral("%1已经改变，是否保存？").arg(paymentName()), session().msgTitle,
                                     [this] { return save(); });
}

// QDialog also comes here for Esc and for the window's close button, so these ask about unsaved
// changes just as the menu and the toolbar do.
void frmPayment::reject()
{
    if (mayLeave())
        QDialog::reject();
}
