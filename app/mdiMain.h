#pragma once

#include <QMainWindow>

class QLabel;

// The main frame shown after a successful log-in.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiMain(QWidget* parent = nullptr);

private:
    QLabel* m_summary = nullptr;
};
