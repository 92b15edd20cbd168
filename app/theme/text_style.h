#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <optional>

namespace mervanta {

// A named text style: only the values it sets; everything else (colour
// included) comes from the surrounding text.
class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    // Size in logical pixels.
    Q_PROPERTY(double pixelSize MEMBER pixelSize)
    // CSS-like weight (400 normal, 500 medium, 700 bold); 0 when not set.
    Q_PROPERTY(int fontWeight MEMBER fontWeight)
    // In logical pixels; NaN when not set.
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(bool hasLetterSpacing READ hasLetterSpacing)
    // Line height in logical pixels; 0 for the font's own.
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    // The style's family as the theme names it ("Roboto", "Roboto Bold").
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    // What the font system is asked for: "Roboto Bold" is Roboto's bold face.
    Q_PROPERTY(QString renderFamily READ renderFamily)
    Q_PROPERTY(int renderWeight READ renderWeight)

public:
    double pixelSize = 0;
    int fontWeight = 0;
    double letterSpacing = std::nan("");
    double lineHeight = 0;
    QString fontFamily;

    bool hasLetterSpacing() const { return !std::isnan(letterSpacing); }
    // Line height as a factor of the font size; nothing for the font's own.
    std::optional<double> heightFactor() const;
    QString renderFamily() const;
    int renderWeight() const;

    // The blend at t between a and b; against no style, a until halfway.
    static std::optional<TextStyle> lerp(const TextStyle& a, const std::optional<TextStyle>& b, double t);

    friend bool operator==(const TextStyle& a, const TextStyle& b);
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::TextStyle)
