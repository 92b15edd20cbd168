#pragma once

#include <QString>

#include <initializer_list>

namespace mervanta::test {

// The text made of the given code points.
inline QString cps(std::initializer_list<char32_t> points)
{
    QString text;
    for (const char32_t p : points)
        text.append(QString::fromUcs4(&p, 1));
    return text;
}

} // namespace mervanta::test
