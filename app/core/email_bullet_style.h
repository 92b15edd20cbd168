#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// The bullet of the mail composer's unordered lists.
enum class EmailBulletStyle { disc, circle, square };

class EmailBulletStyleExtension {
public:
    static QString storedForm(EmailBulletStyle style);
    // The catalogue key of the style's label.
    static const char* labelKey(EmailBulletStyle style);
    // "disc" and "square" give their styles; anything else or none `circle`.
    static EmailBulletStyle fromStored(const std::optional<QString>& text);
};

} // namespace mervanta
