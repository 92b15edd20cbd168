/*
 * Supplies the emoji list, read from a resource on first use and then shared, and computes the
 * panel's height from the window's measurements.
 */
#include "app/widgets/emoji_keyboard_state.h"

#include <QFile>

#include <algorithm>

namespace mervanta {

const QStringList& EmojiKeyboardState::entries()
{
    static const QStringList list = [] {
        QFile file(QStringLiteral(":/widgets/emoji/emoji_panel.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }();
    return list;
}

qreal EmojiKeyboardState::panelHeight(qreal windowWidth, qreal windowHeight, qreal topInset, qreal bottomInset,
                                      qreal fixedHeight)
{
    // Zero counts as a fixed height; only a negative value, such as the default -1, selects the
    // computed one.
    if (fixedHeight >= 0)
        return fixedHeight;
    if (windowWidth <= windowHeight)
        return std::clamp(0.35 * windowHeight, 250.0, 300.0);
    const qreal upper = windowHeight - topInset - bottomInset - 100;
    // The minimum is applied last because upper can fall below 150: a landscape height of 240
    // without insets gives upper 140 and 0.4 × 240 = 96, hence 150. A height of 500 gives 200.
    return std::max(150.0, std::min(0.4 * windowHeight, upper));
}

} // namespace mervanta

#include "moc_emoji_keyboard_state.cpp"
