#pragma once

#include <QWidget>

// The designer's canvas in the bill editor's own frame: the white area is the bill head the
// editors show, above their lines grid; a field placed outside it is hidden by the editor.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(QWidget* parent = nullptr);
    // The head area in pixels.
    QRect headArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
