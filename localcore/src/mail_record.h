#pragma once

#include "mail_folder.h"
#include "uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localcore {

// One mail of a mailbox as the store reads it.
struct MailRecord {
    // Delivery states of a recipient (wire indices).
    enum Status : int32_t { Pending = 0, Sent = 1, Delivered = 2 };
    static constexpr int32_t kStatusCount = 3;

    struct Recipient {
        Uuid uid;
        int32_t status = Pending;
        friend bool operator==(const Recipient&, const Recipient&) = default;
    };

    Uuid id;
    // Microseconds since the Unix epoch.
    int64_t date = 0;
    Uuid thread;
    Uuid sender;
    std::vector<Recipient> to;
    std::vector<Recipient> cc;
    std::vector<Recipient> bcc;
    std::string subject;
    bool draft = false;
    bool hidden = false;
    bool unread = false;
    MailFolder folder;

    // The wire form of an Email record.
    void write(ByteWriter& writer) const
    {
        writer.writeUuid(id.bytes());
        writer.writeDateTime(date);
        writer.writeUuid(thread.bytes());
        writer.writeUuid(sender.bytes());
        for (const std::vector<Recipient>* list : {&to, &cc, &bcc}) {
            writer.writeListCount(list->size());
            for (const Recipient& recipient : *list) {
                writer.writeUuid(recipient.uid.bytes());
                writer.writeEnum(recipient.status);
            }
        }
        writer.writeText(subject);
        writer.writeBool(draft);
        writer.writeBool(hidden);
        writer.writeBool(unread);
        folder.write(writer);
    }
};

} // namespace localcore
