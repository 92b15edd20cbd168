#pragma once

#include "app/input/states/secure_keyboard_controller.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace mervanta {

// QML's singleton "SecureKeyboardController": the application's one
// keyboard controller, which the engine does not own.
struct SecureKeyboardControllerRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::SecureKeyboardController)
    QML_NAMED_ELEMENT(SecureKeyboardController)
    QML_SINGLETON

public:
    static SecureKeyboardController* create(QQmlEngine*, QJSEngine*)
    {
        SecureKeyboardController* controller = &SecureKeyboardController::instance();
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
        return controller;
    }
};

// The value types that the controller's properties carry.
struct SecureKeyboardEditingValueRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::TextEditingValue)
    QML_ANONYMOUS
};

struct SecureKeyboardTextRangeRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::TextRange)
    QML_ANONYMOUS
};

struct SecureKeyboardLayoutRegistration {
    Q_GADGET
    QML_FOREIGN(mervanta::SecureKeyboardLayout)
    QML_ANONYMOUS
};

// The enumerations of the field configuration, as
// SecureKeyboardInput.InputType.multiline, and the compositions, as
// SecureKeyboardComposition.telex.
namespace SecureKeyboardInputRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mervanta::SecureKeyboardInputConfiguration)
QML_NAMED_ELEMENT(SecureKeyboardInput)
} // namespace SecureKeyboardInputRegistration

namespace SecureKeyboardCompositionRegistration {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(mervanta::SecureKeyboardCompositions)
QML_NAMED_ELEMENT(SecureKeyboardComposition)
} // namespace SecureKeyboardCompositionRegistration

} // namespace mervanta
