#pragma once

#include <QString>
#include <system_error>

class QFileDevice;

namespace os {

// Why the system refused a file operation, in Chinese, to follow a message's "：". A rare
// reason keeps the system's own words behind a Chinese label, for support.
QString systemReason(int code);
QString systemReason(const std::error_code& code);
// The reason behind the last failure of `file`. Qt gives only the system's words for it, from
// which the code is found again; a failure of Qt's own is told by its kind.
QString systemReason(const QFileDevice& file);

} // namespace os
