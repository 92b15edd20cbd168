#include "app/input/states/text_replacement_field_state.h"

#include <QPointer>
#include <QVariantMap>

namespace mervanta {

TextReplacementFieldState::TextReplacementFieldState(QObject* parent) : QObject(parent) {}

TextReplacementFieldState::TextReplacementFieldState(const Preferences& preferences, QObject* parent)
    : QObject(parent), m_formatter(preferences)
{
}

void TextReplacementFieldState::follow(const QString& text, int selectionBase, int selectionExtent)
{
    m_value = {text, selectionBase, selectionExtent, -1, -1};
}

void TextReplacementFieldState::followSoon(QObject* field)
{
    QPointer<QObject> watched(field);
    QMetaObject::invokeMethod(
        this,
        [this, watched] {
            if (!watched)
                return;
            const int caret = watched->property("cursorPosition").toInt();
            const int start = watched->property("selectionStart").toInt();
            const int end = watched->property("selectionEnd").toInt();
            // The selection's other end is where it began.
            const int base = start == end ? caret : (caret == start ? end : start);
            follow(watched->property("text").toString(), base, caret);
        },
        Qt::QueuedConnection);
}

QVariant TextReplacementFieldState::edited(const QString& text, int selectionBase, int selectionExtent)
{
    const TextEditingValue edit{text, selectionBase, selectionExtent, -1, -1};
    // An edit of a text the field no longer shows (set from elsewhere since)
    // cannot be judged: the formatter finds it is not one typed character.
    const TextEditingValue kept = m_formatter.formatEditUpdate(m_value, edit);
    m_value = kept;
    if (kept == edit)
        return {};
    return QVariantMap{{QStringLiteral("text"), kept.text}, {QStringLiteral("caret"), kept.selectionExtent}};
}

} // namespace mervanta

#include "moc_text_replacement_field_state.cpp"
