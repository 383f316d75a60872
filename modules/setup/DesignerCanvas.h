#pragma once

#include <QWidget>

// The designer's canvas in the bill editor's own frame: the white area is the bill head the
// editors show, above their lines grid. Like the editors' head it reaches down far enough to
// hold its lowest box.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(QWidget* parent = nullptr);
    // The head area in pixels.
    QRect headArea() const;
    // Sizes the head for boxes whose lowest ends `lowest` twips from the canvas top.
    void fitHead(int lowest);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_headHeight;   // twips
};
