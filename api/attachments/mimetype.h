#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// An attachment's media type as two words that only the core library
// interprets; the application asks the core library about it. Two values are
// equal when both words are.
struct Mimetype {
    int64_t word0 = 0;
    int64_t word1 = 0;

    // The media type of a text such as a mail part's type (core call 226).
    // Callers treat any failure as a type that is not known.
    static Mimetype create(const QString& type);

    // The main type, the subtype and the whole type as text;
    // main() + "/" + sub() is the full media type.
    QString main() const;
    QString sub() const;
    QString toString() const;
    // Which kind of chat bubble shows it.
    bool isAudio() const;
    bool isImage() const;
    bool isVideo() const;

    static constexpr const char* typeName = "Mimetype";
    static constexpr std::array fieldNames = {"word0", "word1"};
    auto fields() { return std::tie(word0, word1); }
    auto fields() const { return std::tie(word0, word1); }
    friend bool operator==(const Mimetype&, const Mimetype&) = default;
};

} // namespace mervanta
