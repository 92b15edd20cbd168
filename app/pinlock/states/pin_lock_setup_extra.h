#pragma once

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The extra of the set-up page's route: which secret the page defines.
struct PinLockSetupExtra {
    Q_GADGET
    QML_VALUE_TYPE(pinLockSetupExtra)
    Q_PROPERTY(bool forKillCode MEMBER forKillCode)

public:
    bool forKillCode = false;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::PinLockSetupExtra)
