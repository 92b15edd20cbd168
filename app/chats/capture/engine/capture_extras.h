#pragma once

// The route extras of the camera page and of the picture and video
// confirmation pages.

#include "api/conversations/conversation_item.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace mervanta {

// "/camera" and "/camera/:contactUid": the message the capture answers.
struct CameraExtra {
    std::optional<ConversationItem> replyTo;
};

// "/confirm-image…" and "/confirm-video…": the captured file (a local path)
// and the message it answers.
struct ConfirmMediaExtra {
    QString file;
    std::optional<ConversationItem> replyTo;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::CameraExtra)
Q_DECLARE_METATYPE(mervanta::ConfirmMediaExtra)
