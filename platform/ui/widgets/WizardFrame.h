#pragma once

#include <QDialog>

class QPushButton;
class QStackedWidget;

namespace ui {

// Numbered pages (from 1) with 上一步, 下一步, 取消(&C) and 关闭. One handler runs before the page
// changes on Back as well as Next; it may name another target page or cancel the change.
// Cancel rejects and finish accepts the dialog; run it through prompts().exec.
class WizardFrame : public QDialog {
    Q_OBJECT
public:
    enum class Direction { Back, Next };
    Q_ENUM(Direction)

    explicit WizardFrame(QWidget* parent = nullptr);

    int addPage(QWidget* page);              // returns its number, from 1
    int pageCount() const;
    QWidget* page(int number) const;
    int currentPage() const;
    void showPage(int number);               // no handler
    bool back();
    bool next();
    void setButtonTexts(const QString& back, const QString& next, const QString& cancel,
                        const QString& finish);
    QPushButton* backButton() const { return m_back; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* finishButton() const { return m_finish; }

Q_SIGNALS:
    void navigating(ui::WizardFrame::Direction direction, int leavingPage, int* targetPage, bool* cancel);
    void pageShown(int number);

private:
    bool go(Direction direction);
    void updateButtons();

    QStackedWidget* m_pages;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_cancel;
    QPushButton* m_finish;
};

} // namespace ui
