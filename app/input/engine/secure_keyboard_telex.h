#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// Telex input for Vietnamese: ordinary letter keys typed after a word add
// tone marks (s f r x j, z removes them), the circumflex (a e o), the breve
// and horn (w) and the stroked d (d) to the word before the caret.
class SecureKeyboardTelex {
public:
    // Replace the last `count` UTF-16 code units before the caret by
    // `replacement`.
    struct Result {
        int count = 0;
        QString replacement;
        bool operator==(const Result&) const = default;
    };

    // What typing `key` after `textBeforeCaret` does to the word there; none
    // means that the key is inserted as an ordinary letter.
    static std::optional<Result> apply(const QString& textBeforeCaret, const QString& key);
};

} // namespace mervanta
