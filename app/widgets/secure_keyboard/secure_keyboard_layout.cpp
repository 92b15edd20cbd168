/*
 * Holds the fixed table of layout codes and maps any other code to English.
 */
#include "app/widgets/secure_keyboard/secure_keyboard_layout.h"

namespace mervanta {

const QStringList& SecureKeyboardLayout::languages()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList codes{
        QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("it"),
        QStringLiteral("pt"), QStringLiteral("nl"), QStringLiteral("da"), QStringLiteral("no"), QStringLiteral("sv"),
        QStringLiteral("fi"), QStringLiteral("pl"), QStringLiteral("cs"), QStringLiteral("hu"), QStringLiteral("ro"),
        QStringLiteral("tr"), QStringLiteral("id"), QStringLiteral("ms"), QStringLiteral("ru"), QStringLiteral("uk"),
        QStringLiteral("el"), QStringLiteral("vi"), QStringLiteral("ko"), QStringLiteral("ar"), QStringLiteral("fa"),
        QStringLiteral("ur"), QStringLiteral("hi"), QStringLiteral("bn"), QStringLiteral("th")};
    return codes;
}

QString SecureKeyboardLayout::resolve(const QString& code)
{
    // The match is exact and case-sensitive: "de" stays "de", while "DE" or "de-AT" gives "en".
    return languages().contains(code) ? code : QStringLiteral("en");
}

} // namespace mervanta
