#pragma once

// Which links of a mail body open: a body comes from other people, so only
// web and mail links open, and only in the user's external application.

#include <QString>
#include <QUrl>

#include <optional>

namespace mervanta {

// The address a link's text opens: trimmed and parsed; text without a scheme
// is read again behind "https://" ("example.org" opens https://example.org).
// None for text that does not parse and for any scheme but http, https and
// mailto (javascript:, file:, data: and the like open nothing).
std::optional<QUrl> mailLinkTarget(const QString& text);

} // namespace mervanta
