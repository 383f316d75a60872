#pragma once

#include <QObject>

class QCoreApplication;
class QString;

namespace ui {

// Lines pasted into a one-line box (a bill's 备注, a 规格型号, a grid cell) become one line: the
// breaks between them become spaces, and those at the ends go, as a spreadsheet's copied cell
// ends in one. A box would otherwise keep the breaks, store them, and a grid would squeeze two
// lines into one row. Installed once on the application, it watches every line edit;
// installing it again changes nothing.
class SingleLinePaste : public QObject {
    Q_OBJECT
public:
    static void install(QCoreApplication& app);
    // The text as one line.
    static QString flattened(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace ui
