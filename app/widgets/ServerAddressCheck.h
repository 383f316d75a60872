#pragma once

#include <QString>

// What is wrong, if anything, with a server or port typed in the 服务器 dialog, said to the
// operator: a name libpq would read as something else (a space, a comma that starts a list of
// servers, full-width letters from a Chinese input method) or a port out of range. Empty when
// the field is fine.
namespace ServerAddressCheck {

// `label` names the field in the text (服务器, 备用服务器); a blank host passes unless `required`.
QString hostProblem(const QString& host, const QString& label, bool required);
// A blank port is libpq's default.
QString portProblem(const QString& port, const QString& label);

} // namespace ServerAddressCheck
