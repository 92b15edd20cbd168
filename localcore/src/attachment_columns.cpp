/*
 * Moves the facts of one attachment between memory and two stored forms: a single byte value and a
 * run of seven neighbouring statement columns. encode and decode must agree on field order and
 * widths, since no field names are stored with the bytes. bind and read must follow the order of
 * the column list in the same way.
 */
#include "attachment_columns.h"

#include "byte_reader.h"
#include "byte_writer.h"
#include "decode_error.h"
#include "sqlite_statement.h"

namespace localcore {

std::vector<uint8_t> AttachmentColumns::encode(const Facts& facts)
{
    ByteWriter writer;
    writer.writeText(facts.name);
    writer.writeI64(facts.size);
    writer.writeText(facts.mimetype);
    writer.writeI32(static_cast<int32_t>(facts.media.kind));
    writer.writeU32(facts.media.width);
    writer.writeU32(facts.media.height);
    writer.writeU64(facts.media.durationMs);
    return writer.take();
}

std::optional<AttachmentColumns::Facts> AttachmentColumns::decode(std::span<const uint8_t> bytes)
{
    try {
        ByteReader reader(bytes);
        Facts facts;
        facts.name = reader.readText();
        facts.size = reader.readI64();
        facts.mimetype = reader.readText();
        facts.media.kind = static_cast<MediaFacts::Kind>(reader.readEnum(3));
        facts.media.width = reader.readU32();
        facts.media.height = reader.readU32();
        facts.media.durationMs = reader.readU64();
        // Bytes left after the last field mean another layout, so the whole value is refused
        // rather than read in part.
        if (!reader.atEnd())
            return std::nullopt;
        return facts;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

void AttachmentColumns::bind(SqliteStatement& statement, int first, const Facts& facts)
{
    // With first = 3, the name goes to parameter 3 and the duration to 9. SQLite integers are
    // signed 64-bit, so a duration above that range is stored as a negative number, and the cast
    // in read turns it back.
    statement.bind(first, facts.name)
        .bind(first + 1, facts.size)
        .bind(first + 2, facts.mimetype)
        .bind(first + 3, static_cast<int64_t>(facts.media.kind))
        .bind(first + 4, static_cast<int64_t>(facts.media.width))
        .bind(first + 5, static_cast<int64_t>(facts.media.height))
        .bind(first + 6, static_cast<int64_t>(facts.media.durationMs));
}

AttachmentColumns::Facts AttachmentColumns::read(const SqliteStatement& row, int first)
{
    Facts facts;
    facts.name = row.text(first);
    facts.size = row.integer(first + 1);
    facts.mimetype = row.text(first + 2);
    facts.media.kind = static_cast<MediaFacts::Kind>(row.integer(first + 3));
    facts.media.width = static_cast<uint32_t>(row.integer(first + 4));
    facts.media.height = static_cast<uint32_t>(row.integer(first + 5));
    facts.media.durationMs = static_cast<uint64_t>(row.integer(first + 6));
    return facts;
}

} // namespace localcore
