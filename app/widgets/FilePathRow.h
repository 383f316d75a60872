#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// A read-only path box with its browse button: only the browse dialog fills the box.
class FilePathRow : public QWidget {
    Q_OBJECT
public:
    FilePathRow(const QString& buttonName, std::function<QString()> browse, QWidget* parent);

    QLineEdit* box() const { return m_box; }
    QString path() const;
    void browse();

private:
    std::function<QString()> m_browse;
    QLineEdit* m_box;
};
