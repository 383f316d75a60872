/*
 * Shows manual pages in a text browser whose own history drives the home, back and forward
 * buttons. Callers come in through open(), which reuses the help window belonging to the asking
 * window or makes one, then loads the style sheet before any page. The index goes into the history
 * ahead of the first page asked for.
 */
#include "app/mainwindow/frmHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

frmHelp::frmHelp(QWidget* parent) : QDialog(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("用户使用手册"));
    // A closed help window is destroyed, so the next open() builds a new one with an empty
    // history.
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setObjectName(QStringLiteral("txtPage"));
    m_browser->setOpenExternalLinks(true);

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* home = button(QStringLiteral("目录(&M)"), "cmdHome");
    QPushButton* back = button(QStringLiteral("后退(&B)"), "cmdBack");
    QPushButton* forward = button(QStringLiteral("前进(&F)"), "cmdForward");
    QPushButton* close = button(QStringLiteral("关闭(&C)"), "cmdClose");
    // There is no history yet; the browser's availability signals connected below switch these two
    // from here on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {home, back, forward})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(900, 700);
}

frmHelp* frmHelp::open(QWidget* over, const QString& page)
{
    // Only direct children count, so a help window belonging to some nested window is not taken
    // over. Without an `over` window every call makes a new one.
    auto* help = over ? over->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!help)
        help = new frmHelp(over);
    // The first page is where 目录 goes back to: the start page of the same folder.
    const QUrl url = QUrl::fromLocalFile(page);
    // Replaces the last part of the path: manual/stock.html gives manual/index.html.
    const QUrl index = url.resolved(QUrl(QStringLiteral("index.html")));
    // The browser reads no <link> to a style sheet: the manual's own is given to it as the pages'.
    if (help->m_browser->document()->defaultStyleSheet().isEmpty()) {
        // Must come before setSource, since a default style sheet applies only to HTML set after
        // it. If the file cannot be read the sheet stays empty and the next open() tries again.
        QFile style(QFileInfo(page).dir().filePath(QStringLiteral("style.css")));
        if (style.open(QIODevice::ReadOnly))
            help->m_browser->document()->setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
    }
    // Only a new window has an empty source, so a reused one keeps its history. If the index
    // itself is asked for, it is loaded just once, below.
    if (help->m_browser->source().isEmpty() && url != index)
        help->m_browser->setSource(index);
    help->m_browser->setSource(url);
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

QUrl frmHelp::source() const
{
    return m_browser->source();
}
