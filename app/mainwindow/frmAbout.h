#pragma once

#include <QDialog>

// "关于": the product, its version and maker, and the legal notice.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};
