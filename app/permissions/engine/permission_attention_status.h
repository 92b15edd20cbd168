#pragma once

#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// Whether the settings tab should draw the user's attention to missing
// permissions: four flags. This platform has nothing to ask for, so the
// only value it produces has every flag cleared.
class PermissionAttentionStatus {
    Q_GADGET
    QML_VALUE_TYPE(permissionAttentionStatus)
    Q_PROPERTY(QList<bool> flags MEMBER flags)
    Q_PROPERTY(bool needsAttention READ needsAttention)

public:
    QList<bool> flags{false, false, false, false};

    bool needsAttention() const { return flags.contains(true); }

    friend bool operator==(const PermissionAttentionStatus&, const PermissionAttentionStatus&) = default;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::PermissionAttentionStatus)
