#pragma once

#include <QWidget>

class QLabel;

// The small window a long report run shows while it builds its rows: a moving busy bar and a
// line of text, drawn by the program itself, so it needs no animation file.
class frmstatus : public QWidget {
    Q_OBJECT
public:
    explicit frmstatus(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* Text1;
};
