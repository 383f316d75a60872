#pragma once

#include <QWidget>

class LaunchLabel;
class QFrame;
class QLabel;

// The main window's home page: the banner and the panels of launch labels that run the most
// used commands (business, reports, basic data, system).
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(const QString& goodsWord, QWidget* parent = nullptr);
    // The bills the business panel offers: a set keeping all its kinds buys and sells
    // (采购入库单, 销售出库单); one that does not takes in and issues to production.
    void showKinds(bool allKinds);

Q_SIGNALS:
    void launched(const QString& command);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildBanner();
    QWidget* buildBusinessPanel();
    QWidget* buildReportPanel();
    QWidget* buildBasicPanel(const QString& goodsWord);
    QWidget* buildSystemPanel();
    QWidget* section(const QString& objectName, const QString& caption, QFrame* panel);
    QFrame* panel(const QString& objectName);
    LaunchLabel* label(const QString& objectName, const QString& caption, const QString& command);
    // A picture that acts as the label of the same index.
    LaunchLabel* picture(const QString& objectName, int standardPixmap, const QString& command);
    QLabel* panelPicture(int standardPixmap);

    struct KindLabels {
        LaunchLabel* picture = nullptr;
        LaunchLabel* entry = nullptr;
        LaunchLabel* find = nullptr;
    };
    KindLabels m_in;
    KindLabels m_out;
};
