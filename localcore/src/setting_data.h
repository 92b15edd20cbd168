#pragma once

#include "byte_reader.h"
#include "byte_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace localcore {

// A value of the settings store as it crosses: i32 tag, then for a text the
// text, for a text list the count and the texts, for an integer 8 bytes, for
// a flag one byte; null and reset carry nothing. The same bytes are the
// store's own encoding of a prepared write.
struct SettingData {
    enum class Tag : int32_t { Text = 0, TextList = 1, Integer = 2, Flag = 3, Null = 4, Reset = 5 };
    static constexpr int32_t kTagCount = 6;

    Tag tag = Tag::Null;
    std::string text;
    std::vector<std::string> list;
    int64_t integer = 0;
    bool flag = false;

    static SettingData ofText(std::string value) { return {Tag::Text, std::move(value), {}, 0, false}; }
    static SettingData ofList(std::vector<std::string> value) { return {Tag::TextList, {}, std::move(value), 0, false}; }
    static SettingData ofInteger(int64_t value) { return {Tag::Integer, {}, {}, value, false}; }
    static SettingData ofFlag(bool value) { return {Tag::Flag, {}, {}, 0, value}; }
    static SettingData null() { return {}; }
    static SettingData reset() { return {Tag::Reset, {}, {}, 0, false}; }

    static SettingData read(ByteReader& reader);
    void write(ByteWriter& writer) const;
    std::vector<uint8_t> encode() const;
    // Nothing unless the bytes hold exactly one value.
    static std::optional<SettingData> decode(std::span<const uint8_t> bytes);
};

} // namespace localcore
