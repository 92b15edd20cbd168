/*
 * Converts doubles to text and back independently of the user's locale, so the decimal separator
 * is a point.
 */
#include "app/core/setting_kind.h"

#include <QLocale>

#include <cmath>

namespace mervanta {

QString SettingKindExtension::decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Infinity, NaN and exponent forms such as "1e+30" stay without the suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

std::optional<double> SettingKindExtension::parseDecimal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace mervanta
