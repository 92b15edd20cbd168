#pragma once

#include "app/input/engine/text_editing_value.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The text of a text field and its selection, held outside the view so that
// the view's owner can read and set them. `valueChanged` follows every
// change; setting an equal value changes nothing.
class TextEditingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY valueChanged)
    Q_PROPERTY(int selectionBase READ selectionBase NOTIFY valueChanged)
    Q_PROPERTY(int selectionExtent READ selectionExtent NOTIFY valueChanged)

public:
    explicit TextEditingController(QObject* parent = nullptr);

    const TextEditingValue& value() const { return m_value; }
    void setValue(const TextEditingValue& value);

    QString text() const { return m_value.text; }
    // Replaces the text; the caret goes to its end.
    void setText(const QString& text);
    int selectionBase() const { return m_value.selectionBase; }
    int selectionExtent() const { return m_value.selectionExtent; }
    // Sets the selection (a caret when both are equal) on the current text.
    Q_INVOKABLE void setSelection(int base, int extent);
    Q_INVOKABLE void clear() { setValue({}); }

signals:
    void valueChanged();

private:
    TextEditingValue m_value;
};

} // namespace mervanta
