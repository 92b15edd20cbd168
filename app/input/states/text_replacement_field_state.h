#pragma once

#include "app/input/engine/text_editing_value.h"
#include "app/input/states/text_replacement_formatter.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class Preferences;

// The user's replacement table for one plain text field that keeps its own
// text (a TextField or TextArea without a controller): it remembers the
// field's last value, so that an edit can be judged against the text and
// the selection it was made on.
//     TextReplacementFieldState { id: replacing }
//     TextField {
//         onTextEdited: {
//             const replaced = replacing.edited(text, cursorPosition, cursorPosition)
//             ...
//         }
//         onCursorPositionChanged: replacing.followSoon(this)
//     }
class TextReplacementFieldState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // With the session's preferences.
    explicit TextReplacementFieldState(QObject* parent = nullptr);
    // With `preferences` (tests).
    explicit TextReplacementFieldState(const Preferences& preferences, QObject* parent = nullptr);

    // The field's value after a move of the caret or the selection, or after
    // its text was set from elsewhere.
    Q_INVOKABLE void follow(const QString& text, int selectionBase, int selectionExtent);
    // Follows `field` (its text, cursorPosition, selectionStart and
    // selectionEnd) once the event being handled is done: a field moves its
    // caret before it reports the edit that moved it.
    Q_INVOKABLE void followSoon(QObject* field);
    // The field's value after an edit by the user: {"text", "caret"} when the
    // table replaced the word the edit ended, null otherwise. Either way the
    // value the field is to show is remembered.
    Q_INVOKABLE QVariant edited(const QString& text, int selectionBase, int selectionExtent);

private:
    TextReplacementFormatter m_formatter;
    TextEditingValue m_value;
};

} // namespace mervanta
