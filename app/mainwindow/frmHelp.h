#pragma once

#include <QDialog>
#include <QUrl>

class QTextBrowser;

// The 用户使用手册 in a window of the program's own, so that it opens on a computer with no web
// browser set up. It stays open beside the window it was asked from (and goes with it); asked
// again there, it turns to the new page.
class frmHelp : public QDialog {
    Q_OBJECT
public:
    // Shows `page` (a file of the manual) in the help window of `over`, made when there is none.
    static frmHelp* open(QWidget* over, const QString& page);

    QUrl source() const;

private:
    explicit frmHelp(QWidget* parent);

    QTextBrowser* m_browser;
};
