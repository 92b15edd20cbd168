#pragma once

#include "app/theme/text_style.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace mervanta {

// The table of named text styles that both themes carry, built for the
// user's text-size factor: sizes scale, line heights stay in pixels.
class MyTextStylesExtension {
public:
    MyTextStylesExtension() = default;

    // The style of that name, or nothing (the caller keeps its surrounding
    // style).
    std::optional<TextStyle> getStyle(const QString& name) const;
    // The blend with another table at t; names only the other table holds
    // are dropped.
    MyTextStylesExtension lerp(const MyTextStylesExtension& other, double t) const;
    QStringList names() const;

    static MyTextStylesExtension buildTextStyles(double scale);

private:
    QList<QPair<QString, TextStyle>> m_styles;
};

} // namespace mervanta
