#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// The numbering of the mail composer's ordered lists.
enum class EmailNumberingStyle { numberDot, numberBracket, lowerCaseLetterDot, upperCaseLetterDot };

class EmailNumberingStyleExtension {
public:
    static QString storedForm(EmailNumberingStyle style);
    // The catalogue key of the style's label.
    static const char* labelKey(EmailNumberingStyle style);
    // A stored form gives its style; anything else or none `numberDot`.
    static EmailNumberingStyle fromStored(const std::optional<QString>& text);
};

} // namespace mervanta
