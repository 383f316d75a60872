/*
 * Turns a list of properties into a form of editors and writes each change back through the
 * property's own set function. setProperties builds a fresh body widget, and each editor made for
 * it remembers its property's index in m_properties. Changes go through apply, which emits edited
 * only when the value really differs. Because an index means something only for the current list,
 * the old editors are disconnected before the list is replaced.
 */
#include "platform/report/PropertyPanel.h"

#include "platform/report/Template.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rk {

namespace {
// The coordinate limit in millimetres, so a spin box offers no length beyond what a template
// coordinate may hold.
constexpr double kMaxMillimetres = kMaxCoordinate / kTwipsPerMm;

QString fontText(const QFont& f)
{
    return QStringLiteral("%1, %2").arg(f.family()).arg(f.pointSizeF());
}
}

PropertyPanel::PropertyPanel(QWidget* parent) : QWidget(parent), m_form(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setProperties({});
}

void PropertyPanel::setProperties(std::vector<Property> properties, QWidget* extra)
{
    // These pointers belong to the old body, so they are dropped before it is retired.
    m_texts.clear();
    // The old editors may be the ones reporting this change: retire them after it.
    if (m_body) {
        // The editors' lambdas have this panel as their context, so this cuts them. Otherwise a
        // line edit losing focus as the body hides could apply its old index to the new list.
        for (QObject* child : m_body->findChildren<QObject*>())
            child->disconnect(this);
        m_body->hide();
        m_body->deleteLater();
    }
    m_properties = std::move(properties);
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    m_form = new QFormLayout;
    column->addLayout(m_form);
    for (size_t i = 0; i < m_properties.size(); ++i) {
        QWidget* editor = makeEditor(m_properties[i], i);
        // The label is the key editor() looks up; findChild returns one match, so labels should
        // differ within a set.
        editor->setObjectName(m_properties[i].label);
        m_form->addRow(m_properties[i].label, editor);
    }
    if (extra) {
        // The body takes ownership, so the extra widget is deleted with it at the next
        // setProperties; pass a new one each time.
        extra->setParent(m_body);
        column->addWidget(extra, 1);
    } else {
        column->addStretch(1);
    }
    layout()->addWidget(m_body);
}

QWidget* PropertyPanel::editor(const QString& label) const
{
    return m_body ? m_body->findChild<QWidget*>(label) : nullptr;
}

void PropertyPanel::apply(size_t index, const QVariant& value)
{
    // editingFinished also fires when a field merely loses focus; comparing first keeps that from
    // counting as an edit.
    if (index >= m_properties.size() || m_properties[index].get() == value)
        return;
    m_properties[index].set(value);
    Q_EMIT edited();
}

void PropertyPanel::commit()
{
    for (const auto& [edit, index] : m_texts)
        apply(index, edit->text());
}

QWidget* PropertyPanel::makeEditor(const Property& p, size_t index)
{
    // Each editor is filled before its signal is connected, so showing a value never writes it
    // back, even where the editor rounds or limits it.
    const QVariant value = p.get();
    switch (p.kind) {
    case Property::Kind::Text: {
        auto* e = new QLineEdit(value.toString());
        connect(e, &QLineEdit::editingFinished, this, [this, e, index] { apply(index, e->text()); });
        m_texts.emplace_back(e, index);
        return e;
    }
    case Property::Kind::Millimetres: {
        auto* s = new QDoubleSpinBox;
        s->setRange(0, kMaxMillimetres);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        // Twips to millimetres with one decimal: 1000 twips show as 17.6 mm, and the stored 1000
        // stays until the number is changed.
        s->setValue(value.toInt() / kTwipsPerMm);
        connect(s, &QDoubleSpinBox::valueChanged, this,
                [this, index](double mm) { apply(index, boundedTwipsFromMm(mm, 0)); });
        return s;
    }
    case Property::Kind::Integer: {
        auto* s = new QSpinBox;
        s->setRange(0, 1000);
        s->setValue(value.toInt());
        connect(s, &QSpinBox::valueChanged, this, [this, index](int v) { apply(index, v); });
        return s;
    }
    case Property::Kind::Check: {
        auto* c = new QCheckBox;
        c->setChecked(value.toBool());
        connect(c, &QCheckBox::toggled, this, [this, index](bool on) { apply(index, on); });
        return c;
    }
    case Property::Kind::Choice:
    case Property::Kind::EditableChoice: {
        auto* c = new QComboBox;
        c->addItems(p.choices);
        const bool editable = p.kind == Property::Kind::EditableChoice;
        c->setEditable(editable);
        if (editable) {
            c->setCurrentText(value.toString());
            // Fires at each keystroke, so an editable choice applies while it is being typed,
            // unlike a plain text.
            connect(c, &QComboBox::currentTextChanged, this, [this, index](const QString& t) { apply(index, t); });
        } else {
            c->setCurrentIndex(value.toInt());
            connect(c, &QComboBox::currentIndexChanged, this, [this, index](int i) { apply(index, i); });
        }
        return c;
    }
    case Property::Kind::Font: {
        auto* b = new QPushButton(fontText(value.value<QFont>()));
        connect(b, &QPushButton::clicked, this, [this, b, index] {
            // Reads the value at the click, not when the button was made, so a second visit starts
            // from the font picked last.
            QFontDialog dialog(m_properties[index].get().value<QFont>(), this);
            dialog.setObjectName(QStringLiteral("rkFontDialog"));
            if (ui::prompts().exec(dialog) == QDialog::Accepted) {
                apply(index, dialog.selectedFont());
                b->setText(fontText(dialog.selectedFont()));
            }
        });
        return b;
    }
    case Property::Kind::Color: {
        auto* b = new QPushButton(value.value<QColor>().isValid() ? value.value<QColor>().name() : QStringLiteral("无"));
        connect(b, &QPushButton::clicked, this, [this, b, index] {
            const std::optional<QColor> c = ui::prompts().pickColor(m_properties[index].get().value<QColor>(),
                                                                    m_properties[index].label);
            if (c) {
                apply(index, *c);
                b->setText(c->name());
            }
        });
        return b;
    }
    }
    // setProperties uses the result without a null check, so a kind outside the switch still gets
    // a widget.
    return new QWidget;
}

} // namespace rk
