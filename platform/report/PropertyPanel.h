#pragma once

#include "platform/report/Property.h"

#include <QWidget>
#include <vector>

class QFormLayout;
class QLineEdit;

namespace rk {

// The property sheet: one editor per property; texts apply when editing finishes (or on
// commit), everything else at once.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPanel(QWidget* parent = nullptr);
    void setProperties(std::vector<Property> properties, QWidget* extra = nullptr);
    void commit();   // applies texts still being typed
    QWidget* editor(const QString& label) const;

Q_SIGNALS:
    void edited();

private:
    QWidget* makeEditor(const Property& p, size_t index);
    void apply(size_t index, const QVariant& value);

    QFormLayout* m_form;
    QWidget* m_body = nullptr;
    std::vector<Property> m_properties;
    std::vector<std::pair<QLineEdit*, size_t>> m_texts;
};

} // namespace rk
