#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// A path box with its browse button. Unless typing is allowed, only the browse dialog fills
// the box.
class FilePathRow : public QWidget {
    Q_OBJECT
public:
    enum class Typing { Refused, Allowed };
    FilePathRow(const QString& buttonName, std::function<QString()> browse, QWidget* parent,
                Typing typing = Typing::Refused);

    QLineEdit* box() const { return m_box; }
    QString path() const;
    void browse();

private:
    std::function<QString()> m_browse;
    QLineEdit* m_box;
};
