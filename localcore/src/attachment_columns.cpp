#include "attachment_columns.h"

#include "sqlite_statement.h"

namespace localcore {

void AttachmentColumns::bind(SqliteStatement& statement, int first, const Facts& facts)
{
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
