#include "app/platform/colour_emoji.h"

#include <QFont>
#include <QFontInfo>

namespace mervanta {

QString colourEmojiFamily()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Segoe UI Emoji");
#else
    return QStringLiteral("Noto Color Emoji");
#endif
}

void preferColourEmoji(const QStringList& families)
{
    const QString emoji = colourEmojiFamily();
    for (const QString& family : families) {
        // Only a family that is drawn with its own font: a generic name
        // ("Sans Serif") stands for another family, and would be drawn
        // with its first substitute, the emoji font, digits and all.
        if (QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) != 0)
            continue;
        // A family's substitutes come first among its fallbacks; the
        // emoji font goes in front of any substitute already named. Qt
        // keeps the names in lower case.
        QStringList substitutes = QFont::substitutes(family);
        if (substitutes.value(0).compare(emoji, Qt::CaseInsensitive) == 0)
            continue;
        substitutes.removeAll(emoji.toLower());
        substitutes.prepend(emoji);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, substitutes);
    }
}

} // namespace mervanta
