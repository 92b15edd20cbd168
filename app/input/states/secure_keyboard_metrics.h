#pragma once

#include <QColor>

#include <algorithm>

namespace mervanta {

// The secure keyboard panel's geometry. Every key size follows one unit, the
// shortest side of the window divided by 1080, so the keyboard keeps its
// proportions on any window. The top bar (toolbar or suggestions) is 44
// pixels high whatever the unit.
struct SecureKeyboardMetrics {
    static constexpr double topBarHeight = 44.0;
    static constexpr double keysInsetSide = 14.75;
    static constexpr double keysInsetTop = 5.75;
    static constexpr double keysInsetBottom = 15.75;
    static constexpr double firstRowUnits = 129.5;
    static constexpr double rowUnits = 150.0;
    static constexpr double keyInsetSide = 8.25;
    static constexpr double keyInsetVertical = 16.75;
    static constexpr double keyRadiusUnits = 19.0;
    static constexpr double iconUnits = 55.13;

    static double unit(double shortestSide) { return std::max(0.0, shortestSide) / 1080.0; }
    static double firstRowHeight(double unit) { return firstRowUnits * unit; }
    static double rowHeight(double unit) { return rowUnits * unit; }
    // The panel: the top bar, one first row and four full rows with the keys
    // area's insets, over the window's bottom safe area.
    static double heightFor(double shortestSide, double bottomSafeInset)
    {
        return 751.0 * unit(shortestSide) + topBarHeight + std::max(0.0, bottomSafeInset);
    }
    // A key's text size by its length in UTF-16 code units.
    static double labelSize(double unit, int length)
    {
        if (length <= 2)
            return 59.06 * unit;
        if (length == 3)
            return 52.5 * unit;
        return 34.65 * unit;
    }
    static QColor panelColor(bool dark) { return dark ? QColor(0xFF202224u) : QColor(0xFFE7E9EBu); }
};

} // namespace mervanta
