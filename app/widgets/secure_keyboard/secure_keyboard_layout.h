#pragma once

#include <QString>
#include <QStringList>

namespace mervanta {

// The keyboard languages of the secure keyboard. For now only the table of
// language codes that have a layout; the layouts themselves come with the
// keyboard.
class SecureKeyboardLayout {
public:
    // The codes with a layout, in table order.
    static const QStringList& languages();
    // `code` when it has a layout, else "en".
    static QString resolve(const QString& code);
};

} // namespace mervanta
