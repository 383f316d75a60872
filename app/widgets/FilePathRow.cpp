/*
 * Pairs a path box with a button that runs the caller's browse function and puts the result in the
 * box, where path() reads it without surrounding blanks.
 */
#include "app/widgets/FilePathRow.h"

#include "platform/ui/input/EnterPressesButton.h"
#include "platform/ui/input/ReadOnlyLook.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

FilePathRow::FilePathRow(const QString& buttonName, std::function<QString()> browse, QWidget* parent, Typing typing)
    : QWidget(parent), m_browse(std::move(browse)), m_box(new QLineEdit(this))
{
    if (typing == Typing::Refused)
        ui::setReadOnlyLook(*m_box);
    m_box->setMinimumWidth(360);
    auto* button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("浏览"));
    ui::EnterPressesButton::install(button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box, 1);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, &FilePathRow::browse);
}

QString FilePathRow::path() const
{
    return m_box->text().trimmed();
}

void FilePathRow::browse()
{
    const QString chosen = m_browse();
    // An empty result leaves the earlier path in place. On Windows the separators are turned
    // round, so C:/data is shown as C:\data.
    if (!chosen.isEmpty())
        m_box->setText(QDir::toNativeSeparators(chosen));
}
