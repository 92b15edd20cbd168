#pragma once

#include "api/async/stream.h"
#include "api/attachments/read_all.h"
#include "api/handles/handle_types.h"
#include "api/mail/email_part.h"
#include "api/mail/part_result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace mervanta {

// The operations of a contents file (a mail's, or a calendar entry's
// notes); the file goes first, borrowed. Every operation answers one item:
// take the first. Parts are addressed by their position in the latest list
// that parts() answered.
class EmailFileCalls {
public:
    // Adds a part from a file on disk; name, type and bytes come from it.
    static Stream<PartResult> appendPart(const EmailFile& file, const QString& path);
    // Adds a part from memory with the given name and media type.
    static Stream<PartResult> appendPartBytes(const EmailFile& file, const QString& name, const QString& mimeType,
                                              const QByteArray& bytes);
    // Writes the part into the file at `path`.
    static Stream<PartResult> exportPart(const EmailFile& file, uint64_t index, const QString& path);
    // Every part, the body first.
    static Stream<QList<EmailPart>> parts(const EmailFile& file);
    // The part's bytes, or why reading failed.
    static Stream<ReadAll> readPart(const EmailFile& file, uint64_t index);
    // Removes the part.
    static Stream<PartResult> removePart(const EmailFile& file, uint64_t index);
    // Replaces the body with the given bytes.
    static Stream<PartResult> replacePart0Bytes(const EmailFile& file, const QByteArray& bytes);

    // A body read with readPart(0) as text: UTF-8 with every malformed
    // sequence replaced by U+FFFD instead of failing.
    static QString bodyText(const QByteArray& bytes);
};

} // namespace mervanta
