#pragma once

#include "app/input/engine/auto_capitalize_formatter.h"
#include "app/input/states/text_replacement_formatter.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// An input formatter that a view hands to a text field:
//     SpellCheckTextField { inputFormatters: [ AutoCapitalizeInput {} ] }
class InputFormatterObject : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an input formatter is one of its kinds")

public:
    using QObject::QObject;
    virtual const TextInputFormatter& formatter() const = 0;
};

// Automatic capitalisation (AutoCapitalizeFormatter).
class AutoCapitalizeInput : public mervanta::InputFormatterObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using InputFormatterObject::InputFormatterObject;
    const TextInputFormatter& formatter() const override { return m_formatter; }

private:
    AutoCapitalizeFormatter m_formatter;
};

// The user's replacement table (TextReplacementFormatter).
class TextReplacementInput : public mervanta::InputFormatterObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using InputFormatterObject::InputFormatterObject;
    const TextInputFormatter& formatter() const override { return m_formatter; }

private:
    TextReplacementFormatter m_formatter;
};

} // namespace mervanta
