/*
 * Builds a small fixed-size box in its constructor from the productinfo constants; the one button
 * closes it through accept().
 */
#include "app/mainwindow/frmAbout.h"

#include "app/mainwindow/ProductInfo.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The product name holds Chinese characters, so its bytes must be decoded as UTF-8; Latin-1
    // would garble them.
    setWindowTitle(QStringLiteral("关于 %1").arg(QString::fromUtf8(productinfo::Title)));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    // QLabel detects the tags and shows this as rich text, hence the br tag; the details label
    // below has no tags and breaks its line with a plain newline.
    auto* title = new QLabel(QStringLiteral("<b>%1</b><br>版本 %2")
                                 .arg(QString::fromUtf8(productinfo::Title), QString::fromLatin1(productinfo::Version)),
                             this);
    title->setObjectName(QStringLiteral("lblTitle"));
    auto* details = new QLabel(QStringLiteral("适用系统：Linux 桌面（Debian 12 及以上）\n开发：%1")
                                   .arg(QString::fromUtf8(productinfo::Maker)),
                               this);
    auto* notice = new QLabel(QStringLiteral("警告：本软件受著作权法保护。未经许可，不得复制、修改或分发本软件的全部或部分。"), this);
    notice->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Sets the caption here, so that it does not depend on a Qt translation being loaded.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addWidget(title, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(details);
    layout->addWidget(notice);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A word-wrapped label has no natural width of its own. Fixing it at 360 pixels settles how
    // the notice wraps, and from that the height the fixed-size layout gives the box.
    notice->setFixedWidth(360);
}
