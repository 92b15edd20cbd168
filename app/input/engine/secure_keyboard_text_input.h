#pragma once

#include "app/input/engine/text_editing_value.h"

#include <QEasingCurve>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace mervanta {

// The text fields' editing value and text range, as the keyboard edits them.
using SecureKeyboardEditingValue = TextEditingValue;
using SecureKeyboardTextRange = TextRange;

// The configuration of the attached text field, with the defaults of a
// plain text field.
struct SecureKeyboardInputConfiguration {
    Q_GADGET
    // The enumerations share value names ("none"): QML names them with
    // their enumeration, as SecureKeyboardInput.InputType.multiline.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_PROPERTY(InputType inputType MEMBER inputType)
    Q_PROPERTY(bool readOnly MEMBER readOnly)
    Q_PROPERTY(bool obscureText MEMBER obscureText)
    Q_PROPERTY(bool autocorrect MEMBER autocorrect)
    Q_PROPERTY(bool enableSuggestions MEMBER enableSuggestions)
    Q_PROPERTY(InputAction inputAction MEMBER inputAction)
    Q_PROPERTY(Capitalization textCapitalization MEMBER textCapitalization)

public:
    enum class InputType {
        text,
        multiline,
        number,
        phone,
        datetime,
        emailAddress,
        url,
        visiblePassword,
        name,
        streetAddress,
        // The field takes no keyboard.
        none,
    };
    Q_ENUM(InputType)

    enum class InputAction {
        none,
        unspecified,
        done,
        go,
        search,
        send,
        next,
        previous,
        continueAction,
        join,
        route,
        emergencyCall,
        newline,
    };
    Q_ENUM(InputAction)

    enum class Capitalization {
        none,
        words,
        sentences,
        characters,
    };
    Q_ENUM(Capitalization)

    InputType inputType = InputType::text;
    bool readOnly = false;
    bool obscureText = false;
    bool autocorrect = true;
    bool autofill = false;
    bool smartDashes = true;
    bool smartQuotes = true;
    bool enableSuggestions = true;
    bool enableInteractiveSelection = true;
    InputAction inputAction = InputAction::done;
    Capitalization textCapitalization = Capitalization::none;
    bool darkKeyboardAppearance = false;
    bool personalizedLearning = true;
    QStringList allowedContentTypes;
    QStringList hintLocales;
    bool deltaModel = false;

    bool operator==(const SecureKeyboardInputConfiguration&) const = default;
};

// A text field that the keyboard edits: the text-input system's side of
// the field. The controller hands every edit to updateEditingValue and the
// action key to performAction. A field that is an editable-text editor
// also answers the geometry questions of vertical caret moves and of
// revealing the caret; the defaults describe a client without geometry.
class SecureKeyboardClient : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The keyboard changed the field's value.
    virtual void updateEditingValue(const SecureKeyboardEditingValue& value) = 0;
    // The action key asks for the field's input action.
    virtual void performAction(SecureKeyboardInputConfiguration::InputAction action) = 0;

    // Whether the client is an editable-text editor with the geometry below.
    virtual bool isEditor() const { return false; }
    // The field's maximum number of lines; none for no maximum.
    virtual std::optional<int> maxLines() const { return 1; }
    // The caret's rectangle at `offset`, in the editor's coordinates.
    virtual QRectF caretRect(int /*offset*/) const { return {}; }
    // The text offset at `point`, in the editor's coordinates.
    virtual int positionForPoint(const QPointF& /*point*/) const { return 0; }
    virtual qreal preferredLineHeight() const { return 0; }
    // Whether the editor's own text direction is right to left.
    virtual bool textRightToLeft() const { return false; }
    // Scrolls the field so that `offset` is visible.
    virtual void bringIntoView(int /*offset*/) {}
    // Shows `rect` (editor coordinates) on screen, animated.
    virtual void showOnScreen(const QRectF& /*rect*/, std::chrono::milliseconds /*duration*/, const QEasingCurve& /*curve*/) {}
};

} // namespace mervanta
