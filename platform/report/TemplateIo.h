#pragma once

#include "platform/report/Template.h"

#include <QByteArray>
#include <optional>

namespace rk::TemplateIo {

constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
constexpr int kMaxBoxes = 2000;
constexpr int kMaxColumns = 200;

// Templates come from imported files: anything that is not our format, or exceeds the limits,
// is refused; coordinates are clamped and unknown keys ignored.
std::optional<Template> fromJson(const QByteArray& bytes, QString* error = nullptr);
// Indented, keys in a fixed order, defaults left out, so stored templates diff cleanly.
QByteArray toJson(const Template& t);

QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString& name);   // unknown names are text
QString alignName(Qt::Alignment align);
Qt::Alignment alignFromName(const QString& name, Qt::Alignment fallback);

} // namespace rk::TemplateIo
