#pragma once

#include <QColor>

namespace mervanta {

// The look of the system bars around the window for a dark or a light
// theme. Desktop windows have no such bars, so nothing applies it on this
// platform; themes carry it for the platforms that have them.
struct SystemUiStyle {
    QColor navigationBarColor;
    bool navigationBarIconsLight = false;
    bool navigationBarContrastEnforced = false;
    QColor statusBarColor;
    bool statusBarBrightnessDark = false;
    bool statusBarIconsLight = false;

    friend bool operator==(const SystemUiStyle&, const SystemUiStyle&) = default;
};

} // namespace mervanta
