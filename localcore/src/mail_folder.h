#pragma once

#include "byte_reader.h"
#include "byte_writer.h"

#include <cstdint>
#include <string>

namespace localcore {

// A mail folder as the wire names it: one of the six system folders (tags
// 0-5) or a user folder (tag 6) with its name. Names compare character for
// character, so "Work" and "work" are two folders.
struct MailFolder {
    enum Tag : int32_t { Inbox = 0, Archived = 1, Outbox = 2, Sent = 3, Draft = 4, Trash = 5, Other = 6 };
    static constexpr int32_t kTagCount = 7;

    int32_t tag = Inbox;
    std::string name;

    static MailFolder read(ByteReader& reader)
    {
        MailFolder folder;
        folder.tag = reader.readUnionTag(kTagCount);
        if (folder.tag == Other)
            folder.name = reader.readText();
        return folder;
    }

    void write(ByteWriter& writer) const
    {
        writer.writeUnionTag(tag);
        if (tag == Other)
            writer.writeText(name);
    }

    friend bool operator==(const MailFolder&, const MailFolder&) = default;
};

} // namespace localcore
