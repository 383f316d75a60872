/*
 * Stacks pages above a row of four buttons. Back and Next meet in go(), which lets a navigating()
 * handler redirect or cancel the move and then calls showPage(). That switches the page, refreshes
 * the buttons and emits pageShown(). Page numbers start at 1 and the stack's indexes at 0, so they
 * are converted wherever the stack is addressed.
 */
#include "platform/ui/widgets/WizardFrame.h"

#include "platform/ui/input/EnterPressesButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

WizardFrame::WizardFrame(QWidget* parent)
    : QDialog(parent), m_pages(new QStackedWidget(this)), m_back(new QPushButton(QStringLiteral("上一步"), this)),
      m_next(new QPushButton(QStringLiteral("下一步"), this)), m_cancel(new QPushButton(QStringLiteral("取消(&C)"), this)),
      m_finish(new QPushButton(QStringLiteral("关闭"), this))
{
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // Enter in a page's boxes presses no button; Enter on a button presses it.
    for (QPushButton* b : {m_back, m_next, m_cancel, m_finish}) {
        b->setAutoDefault(false);
        EnterPressesButton::install(b);
        bar->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bar);
    connect(m_back, &QPushButton::clicked, this, &WizardFrame::back);
    connect(m_next, &QPushButton::clicked, this, &WizardFrame::next);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    updateButtons();
}

int WizardFrame::addPage(QWidget* page)
{
    m_pages->addWidget(page);
    // A page added behind the last one makes Next available there.
    updateButtons();
    return m_pages->count();
}

int WizardFrame::pageCount() const
{
    return m_pages->count();
}

QWidget* WizardFrame::page(int number) const
{
    // The stack answers null for a number that has no page.
    return m_pages->widget(number - 1);
}

int WizardFrame::currentPage() const
{
    // An empty stack has index -1, so the result is 0 and updateButtons() disables both Back and
    // Next.
    return m_pages->currentIndex() + 1;
}

void WizardFrame::showPage(int number)
{
    if (number < 1 || number > pageCount())
        return;
    m_pages->setCurrentIndex(number - 1);
    updateButtons();
    Q_EMIT pageShown(number);
}

bool WizardFrame::back()
{
    return go(Direction::Back);
}

bool WizardFrame::next()
{
    return go(Direction::Next);
}

bool WizardFrame::go(Direction direction)
{
    const int leaving = currentPage();
    int target = leaving + (direction == Direction::Next ? 1 : -1);
    bool cancel = false;
    // The handler writes into these two locals through pointers, so it must run before the emit
    // returns: a direct connection, not a queued one.
    Q_EMIT navigating(direction, leaving, &target, &cancel);
    // Checked after the handler, since it may have changed the target. From page 3 of 3, next()
    // proposes 4; unless the handler names page 1 or 2, nothing moves and the result is false.
    if (cancel || target == leaving || target < 1 || target > pageCount())
        return false;
    showPage(target);
    return true;
}

void WizardFrame::setButtonTexts(const QString& back, const QString& next, const QString& cancel, const QString& finish)
{
    m_back->setText(back);
    m_next->setText(next);
    m_cancel->setText(cancel);
    m_finish->setText(finish);
}

void WizardFrame::updateButtons()
{
    // These follow the plain page order only; a target that a handler would choose is not
    // considered.
    m_back->setEnabled(currentPage() > 1);
    m_next->setEnabled(currentPage() < pageCount());
}

} // namespace ui
