/*
 * Holds a field's text and selection as one value; setText and setSelection both go through
 * setValue, whose comparison decides whether valueChanged is emitted.
 */
#include "app/input/states/text_editing_controller.h"

namespace mervanta {

TextEditingController::TextEditingController(QObject* parent)
    : QObject(parent)
{
}

void TextEditingController::setValue(const TextEditingValue& value)
{
    if (value == m_value)
        return;
    // Stored before the signal, so that slots already read the new value.
    m_value = value;
    emit valueChanged();
}

void TextEditingController::setText(const QString& text)
{
    setValue(TextEditingValue::withCaret(text, int(text.size())));
}

void TextEditingController::setSelection(int base, int extent)
{
    TextEditingValue value = m_value;
    value.selectionBase = base;
    value.selectionExtent = extent;
    setValue(value);
}

} // namespace mervanta

#include "moc_text_editing_controller.cpp"
