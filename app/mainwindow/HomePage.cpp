/*
 * Lays out the start page: a banner on top, and below it panels of labels that each carry the name
 * of a menu command. The constructor builds the panels through the build functions, which get
 * their parts from panel(), label(), picture() and section(). A click on a label runs nothing
 * here; the label's launched signal is passed on as the page's own. showKinds() later changes the
 * captions and commands of the inbound and outbound labels, which buildBusinessPanel() keeps in
 * m_in and m_out.
 */
#include "app/mainwindow/HomePage.h"

#include "app/mainwindow/LaunchLabel.h"
#include "app/mainwindow/ProductInfo.h"
#include "common/BillKinds.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor kCaptionColour(61, 114, 189);

// The pixmap comes from the parent's style, so the parent must not be null.
QLabel* arrow(QWidget* parent)
{
    auto* a = new QLabel(parent);
    a->setPixmap(parent->style()->standardIcon(QStyle::SP_ArrowRight).pixmap(24, 24));
    a->setAlignment(Qt::AlignCenter);
    return a;
}

} // namespace

HomePage::HomePage(const QString& goodsWord, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(buildBanner());

    auto* body = new QGridLayout;
    body->setContentsMargins(24, 24, 24, 24);
    body->setHorizontalSpacing(28);
    body->setVerticalSpacing(18);
    body->addWidget(buildBasicPanel(goodsWord), 0, 0);
    body->addWidget(buildSystemPanel(), 1, 0);
    // The basic and system panels share column 0, one above the other; the business and report
    // panels each span both of those rows. Column 1 takes the spare width.
    body->addWidget(buildBusinessPanel(), 0, 1, 2, 1);
    body->addWidget(buildReportPanel(), 0, 2, 2, 1);
    body->setColumnStretch(1, 1);
    // The panels keep their natural height; the background takes what is left.
    body->setRowStretch(2, 1);
    page->addLayout(body, 1);
}

void HomePage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The gradient runs from the top edge to the current height, so its colours stretch with the
    // page.
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(236, 243, 252));
    background.setColorAt(1, QColor(205, 222, 243));
    p.fillRect(rect(), background);
}

QWidget* HomePage::buildBanner()
{
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setFixedHeight(72);
    // The #Image1 selector matches the object name set above and keeps the gradient to the frame
    // itself. The labels need a transparent background to let it show through.
    banner->setStyleSheet(QStringLiteral(
        "#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1d4f91, stop:1 #5b8fd0); }"
        "QLabel { color: white; background: transparent; }"));
    auto* title = new QLabel(QString::fromUtf8(productinfo::Title), banner);
    title->setObjectName(QStringLiteral("Label5"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    title->setFont(big);
    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QString::fromLatin1(productinfo::Version)), banner);
    auto* maker = new QLabel(QString::fromUtf8(productinfo::Maker), banner);
    maker->setObjectName(QStringLiteral("Label6"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(24, 8, 24, 8);
    row->addWidget(title);
    row->addSpacing(12);
    row->addWidget(version, 0, Qt::AlignBottom);
    row->addStretch(1);
    row->addWidget(maker, 0, Qt::AlignBottom);
    return banner;
}

// The object name also serves as the style sheet selector, so the border and background apply to
// this frame and not to the labels inside it. A name changed later would lose the style.
QFrame* HomePage::panel(const QString& objectName)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("#%1 { background: rgba(255, 255, 255, 170); border: 1px solid #9db7dc;"
                                        " border-radius: 6px; }").arg(objectName));
    return frame;
}

// objectName goes to the caption label, not to the holder; the content frame already has its own
// name from panel(). Adding the content to the column makes the holder its parent in place of the
// page.
QWidget* HomePage::section(const QString& objectName, const QString& caption, QFrame* content)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(caption, holder);
    title->setObjectName(objectName);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    title->setFont(f);
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, kCaptionColour);
    title->setPalette(p);
    column->addWidget(title);
    column->addWidget(content, 1);
    return holder;
}

// The label starts as a child of the page and gets its final parent when a panel's layout takes it
// in. Connecting signal to signal means the owner of the page has to listen only to
// HomePage::launched.
LaunchLabel* HomePage::label(const QString& objectName, const QString& caption, const QString& command)
{
    auto* l = new LaunchLabel(objectName, command, this);
    l->setText(caption);
    connect(l, &LaunchLabel::launched, this, &HomePage::launched);
    return l;
}

// The picture counterpart of label(): given the same command, picture and caption launch the same
// thing. The pixmap number is passed as an int and cast back to the style's enum here.
LaunchLabel* HomePage::picture(const QString& objectName, int standardPixmap, const QString& command)
{
    auto* l = new LaunchLabel(objectName, command, this);
    l->setPixmap(style()->standardIcon(QStyle::StandardPixmap(standardPixmap)).pixmap(48, 48));
    l->setAlignment(Qt::AlignCenter);
    connect(l, &LaunchLabel::launched, this, &HomePage::launched);
    return l;
}

QLabel* HomePage::panelPicture(int standardPixmap)
{
    auto* l = new QLabel(this);
    l->setPixmap(style()->standardIcon(QStyle::StandardPixmap(standardPixmap)).pixmap(40, 40));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QWidget* HomePage::buildBusinessPanel()
{
    QFrame* frame = panel(QStringLiteral("Frame4"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setVerticalSpacing(10);
    // row is the picture's row; the caption goes one row below. The find label takes the row after
    // that, so the stock count entry at row 3 fills rows 3, 4 and 5 of column 2.
    struct Entry { int index; const char* caption; const char* command; int pixmap; int column; int row; };
    // Inbound, current stock and outbound side by side; stock count below the current stock.
    const Entry entries[] = {
        {1, "录入入库单", "MenuStockIn", QStyle::SP_DialogOpenButton, 0, 0},
        {0, "库存查询", "MenuTimeStock", QStyle::SP_DirIcon, 2, 0},
        {2, "录入出库单", "MenuSCOut", QStyle::SP_DialogSaveButton, 4, 0},
        {3, "录入盘点单", "MenuPK", QStyle::SP_FileDialogDetailedView, 2, 3},
    };
    // Matches entries by position, not by their index field: position 0 is the inbound entry
    // although its index is 1, and position 2 the outbound one. Reordering entries means
    // reordering this list too.
    QList<KindLabels*> kinds{&m_in, nullptr, &m_out, nullptr};
    for (const Entry& e : entries) {
        const QString command = QString::fromLatin1(e.command);
        LaunchLabel* image = picture(QStringLiteral("img_%1").arg(e.index), e.pixmap, command);
        LaunchLabel* entry = label(QStringLiteral("lbl_%1").arg(e.index), QString::fromUtf8(e.caption), command);
        grid->addWidget(image, e.row, e.column, Qt::AlignCenter);
        grid->addWidget(entry, e.row + 1, e.column, Qt::AlignCenter);
        // e must stay a reference into the array, since its address gives the position. A null
        // means that the entry's labels are not kept. find is null for now and is set below, once
        // its label exists.
        if (KindLabels* kind = kinds.value(qsizetype(&e - entries)); kind)
            *kind = {image, entry, nullptr};
    }
    // The arrows fill columns 1 and 3 of the picture row, which the entries leave free by using
    // columns 0, 2 and 4.
    grid->addWidget(arrow(frame), 0, 1);
    grid->addWidget(arrow(frame), 0, 3);
    m_in.find = label(QStringLiteral("lblFind_0"), QStringLiteral("查询入库单"), QStringLiteral("MenuStockInFind"));
    m_out.find = label(QStringLiteral("lblFind_1"), QStringLiteral("查询出库单"), QStringLiteral("MenuSCOutFind"));
    grid->addWidget(m_in.find, 2, 0, Qt::AlignCenter);
    grid->addWidget(m_out.find, 2, 4, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("lblFind_2"), QStringLiteral("查询盘点单"), QStringLiteral("MenuPKFind")), 5, 2,
                    Qt::AlignCenter);
    return section(QStringLiteral("Label1_1"), QStringLiteral("业务处理"), frame);
}

// Switches the inbound and outbound labels between fixed captions and captions made from the bill
// kind's name. Each call sets every caption and command anew, so it can be called repeatedly and
// in either direction. It needs the labels that the constructor made.
void HomePage::showKinds(bool allKinds)
{
    struct Shown { KindLabels* labels; int kind; const char* entry; const char* find; QString command; };
    // Only the outbound command depends on allKinds; the inbound one is MenuStockIn in both cases.
    const Shown shown[] = {
        {&m_in, 1, "录入入库单", "查询入库单", QStringLiteral("MenuStockIn")},
        {&m_out, 4, "录入出库单", "查询出库单", allKinds ? QStringLiteral("MenuKind4") : QStringLiteral("MenuSCOut")},
    };
    for (const Shown& s : shown) {
        const QString name = billkinds::of(s.kind).name;
        s.labels->picture->setCommand(s.command);
        s.labels->entry->setCommand(s.command);
        // The find command is the entry command plus "Find": MenuKind4 gives MenuKind4Find, and
        // MenuSCOut gives MenuSCOutFind, the same name the label was built with.
        s.labels->find->setCommand(s.command + QStringLiteral("Find"));
        s.labels->entry->setText(allKinds ? QStringLiteral("录入") + name : QString::fromUtf8(s.entry));
        s.labels->find->setText(allKinds ? QStringLiteral("查询") + name : QString::fromUtf8(s.find));
    }
}

QWidget* HomePage::buildReportPanel()
{
    QFrame* frame = panel(QStringLiteral("Frame3"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 14, 18, 14);
    column->addWidget(panelPicture(QStyle::SP_FileDialogContentsView), 0, Qt::AlignLeft);
    struct Entry { int index; const char* caption; const char* command; };
    // The array order is the order on screen. index only forms the object name, so the last line
    // is lbl2_3, and moving an entry does not rename its label.
    const Entry entries[] = {
        {0, "收发单据汇总表", "MenuInOutBillSum"}, {1, "库存存量比较表", "MenuGoodsNoticeFind"},
        {2, "收发明细表", "MenuGoodsInOutDetail"}, {4, "收发存汇总表", "MenuInOutSumReport"},
        {5, "库存台账", "MenuGoodsItemInOutTZ"}, {6, "入库汇总表", "MenuItemPurSum"},
        {7, "出库汇总表", "MenuSCItemSum"}, {3, "供应商采购汇总表", "MenuSupplyItemSum"},
    };
    for (const Entry& e : entries)
        column->addWidget(label(QStringLiteral("lbl2_%1").arg(e.index), QString::fromUtf8(e.caption), QString::fromLatin1(e.command)));
    // Takes the spare height, so the labels stay together at the top of the panel.
    column->addStretch(1);
    return section(QStringLiteral("Label1_2"), QStringLiteral("报表中心"), frame);
}

// The caller chooses the word shown for goods, while the command behind it stays MenuItem. The
// picture spans both rows, with the four labels in a block of two by two beside it.
QWidget* HomePage::buildBasicPanel(const QString& goodsWord)
{
    QFrame* frame = panel(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->addWidget(panelPicture(QStyle::SP_DirHomeIcon), 0, 0, 2, 1);
    grid->addWidget(label(QStringLiteral("lbl3_0"), goodsWord, QStringLiteral("MenuItem")), 0, 1);
    grid->addWidget(label(QStringLiteral("lbl3_4"), QStringLiteral("职员"), QStringLiteral("MenuEmper")), 0, 2);
    grid->addWidget(label(QStringLiteral("lbl3_2"), QStringLiteral("供应商"), QStringLiteral("MenuSupply")), 1, 1);
    grid->addWidget(label(QStringLiteral("lbl3_5"), QStringLiteral("部门"), QStringLiteral("MenuDepartment")), 1, 2);
    return section(QStringLiteral("Label1_0"), QStringLiteral("基础资料"), frame);
}

QWidget* HomePage::buildSystemPanel()
{
    QFrame* frame = panel(QStringLiteral("Frame2"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->addWidget(panelPicture(QStyle::SP_ComputerIcon), 0, 0, 3, 1);
    grid->addWidget(label(QStringLiteral("lbl3_7"), QStringLiteral("打印模板设计"), QStringLiteral("MenuBillModule")), 0, 1);
    grid->addWidget(label(QStringLiteral("lbl3_6"), QStringLiteral("系统设置"), QStringLiteral("MenuStockInfo")), 1, 1);
    grid->addWidget(label(QStringLiteral("lbl3_8"), QStringLiteral("修改密码"), QStringLiteral("MenuUpdatePassword")), 2, 1);
    // Row 3 is empty and takes the spare height, which keeps the three labels together beside the
    // picture.
    grid->setRowStretch(3, 1);
    return section(QStringLiteral("Label1_3"), QStringLiteral("系统设置"), frame);
}
