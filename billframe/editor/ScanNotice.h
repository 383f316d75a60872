#pragma once

#include <QLabel>
#include <QStringList>

class QShortcut;

// What a scan could not do, shown plain above the bill's lines: a code that names no goods, a
// scan that came into a quantity. A clerk scanning looks at the goods, not the screen, so each
// one also beeps, and the notice stays, each new one added below, until the clerk acknowledges
// it with Esc or a click.
class ScanNotice : public QLabel {
    Q_OBJECT
public:
    explicit ScanNotice(QWidget* editor);

    void add(const QString& text);
    // Hides the notice; false when none was shown.
    bool acknowledge();
    QStringList texts() const { return m_texts; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList m_texts;
    QShortcut* m_escape;
};
