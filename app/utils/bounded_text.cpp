#include "app/utils/bounded_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace mervanta {

QStringView BoundedText::prefix(QStringView text, qsizetype length)
{
    if (length <= 0)
        return text.first(0);
    if (text.size() <= length)
        return text;
    // The boundary finder reads only the prefix and the code point after it
    // (two units at most): whether a character ends at `length` depends on
    // what stands before that point and on the one code point after it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.first(std::min(text.size(), length + 2)));
    finder.setPosition(length);
    qsizetype end = finder.isAtBoundary() ? length : finder.toPreviousBoundary();
    if (end <= 0) {
        // One character longer than the bound (a letter with thousands of
        // marks): cut it between code points.
        end = length;
        if (text[end - 1].isHighSurrogate())
            --end;
    }
    return text.first(end);
}

QString BoundedText::shortened(QStringView text, qsizetype length)
{
    const QStringView shown = prefix(text, length);
    if (shown.size() == text.size())
        return text.toString();
    return shown.toString() + ellipsis;
}

} // namespace mervanta
