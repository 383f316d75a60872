/*
 * Fills the main frame once, in its constructor, from the session's account set, operator and
 * period; its title, centre label and status bar do not follow later changes of the session.
 */
#include "app/mdiMain.h"

#include "common/Session.h"

#include <QLabel>
#include <QStatusBar>

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    const Session& s = session();
    setWindowTitle(s.msgTitle + QStringLiteral(" - ") + s.gAccountSetName);
    m_summary = new QLabel(QStringLiteral("账套：%1\n操作员：%2").arg(s.stockFile(), s.gLoginUserName), this);
    m_summary->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_summary);
    statusBar()->showMessage(QStringLiteral("%1  %2年%3期").arg(s.gAccountSetName).arg(s.gCurrentYear).arg(s.gCurrentPeriod));
    resize(900, 600);
}
