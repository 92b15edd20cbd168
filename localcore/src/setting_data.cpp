/*
 * Converts one setting value to and from its byte form. read() and write() mirror each other field
 * by field and work inside a larger message, while encode() and decode() wrap them for a value
 * that stands alone in its own buffer. A change to the layout has to be made in both directions at
 * once, and values already stored use it too.
 */
#include "setting_data.h"

#include "decode_error.h"

namespace localcore {

SettingData SettingData::read(ByteReader& reader)
{
    SettingData value;
    value.tag = static_cast<Tag>(reader.readUnionTag(kTagCount));
    // Only the member that belongs to the tag is filled, and the others keep their defaults.
    switch (value.tag) {
    case Tag::Text: value.text = reader.readText(); break;
    case Tag::TextList: {
        const size_t count = reader.readListCount(4);
        value.list.reserve(count);
        for (size_t i = 0; i < count; ++i)
            value.list.push_back(reader.readText());
        break;
    }
    case Tag::Integer: value.integer = reader.readI64(); break;
    case Tag::Flag: value.flag = reader.readBool(); break;
    case Tag::Null:
    case Tag::Reset: break;
    }
    return value;
}

void SettingData::write(ByteWriter& writer) const
{
    writer.writeUnionTag(static_cast<int32_t>(tag));
    switch (tag) {
    case Tag::Text: writer.writeText(text); break;
    case Tag::TextList:
        writer.writeListCount(list.size());
        for (const std::string& item : list)
            writer.writeText(item);
        break;
    case Tag::Integer: writer.writeI64(integer); break;
    case Tag::Flag: writer.writeBool(flag); break;
    case Tag::Null:
    case Tag::Reset: break;
    }
}

std::vector<uint8_t> SettingData::encode() const
{
    ByteWriter writer;
    write(writer);
    return writer.take();
}

std::optional<SettingData> SettingData::decode(std::span<const uint8_t> bytes)
{
    try {
        ByteReader reader(bytes);
        SettingData value = read(reader);
        // Bytes left over after one complete value make the whole buffer invalid, so a flag
        // followed by a stray byte is refused instead of being read as the flag.
        if (!reader.atEnd())
            return std::nullopt;
        return value;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace localcore
