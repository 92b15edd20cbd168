#pragma once

#include "byte_reader.h"
#include "byte_writer.h"
#include "uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

// The content of a conversation item in its wire form: the union tag and the
// variant's fields, exactly as they travel to the application (and between
// profiles through the service). Made with the named constructors, or read
// (and checked) from bytes the application or a peer sent.
class ItemPayload {
public:
    // Union tags, in wire order.
    enum Tag : int32_t {
        Deleted = 0,
        Text = 1,
        Attachment = 2,
        SharedContact = 3,
        KeyChanged = 4,
        GroupNotification = 5,
        CallLog = 6,
    };
    static constexpr int32_t kTagCount = 7;

    // Group event tags, in wire order; a permission is 0 admin, 1 user.
    enum GroupEvent : int32_t {
        MemberJoined = 0,
        PermissionChanged = 1,
        MemberLeft = 2,
        GroupCreated = 3,
        GroupDeleted = 4,
        JoinedConference = 5,
        LeftConference = 6,
    };
    static constexpr int32_t kGroupEventCount = 7;

    // Facts about an attachment's media: a picture's size or a voice note's
    // length.
    struct Media {
        enum Kind : int32_t { Image = 0, VoiceNote = 1 };
        Kind kind = Image;
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t durationMs = 0;
    };

    // Call end reasons as stored in a call record (index order of the wire):
    // 0 missed, 1 contactUnavailable, 2 networkError, 3 busy, 4 rejected,
    // 5 canceled, 6 noAnswer, 7 hangup.
    static constexpr int32_t kEndReasonMissed = 0;
    static constexpr int32_t kEndReasonCount = 8;

    ItemPayload() : ItemPayload(deleted()) {}

    static ItemPayload deleted();
    static ItemPayload text(const std::string& contents);
    static ItemPayload attachment(const Uuid& id, const std::optional<Media>& media);
    static ItemPayload sharedContact(const std::string& display, const std::string& alias,
                                     const std::optional<std::string>& email, const std::optional<Uuid>& picture);
    static ItemPayload keyChanged(const std::optional<std::string>& fingerprint);
    // memberJoined and permissionChanged need member and permission,
    // memberLeft the member; the others take neither.
    static ItemPayload groupNotification(GroupEvent event, const std::optional<Uuid>& member = std::nullopt,
                                         int32_t permission = 1);
    // An absent end reason: the call is still in progress.
    static ItemPayload callLog(bool videoCall, const std::optional<int32_t>& endReason, int64_t durationMicros);

    // Reads one payload, checking every tag and index; throws DecodeError.
    static ItemPayload read(ByteReader& reader);
    // The stored wire form as is (from this core's own database).
    static ItemPayload fromBytes(std::vector<uint8_t> bytes);

    Tag tag() const { return m_tag; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    void write(ByteWriter& writer) const { writer.writeRaw(m_bytes); }

    // A text message, an attachment or a shared contact: what counts as an
    // unread message and what may be forwarded.
    bool isMessage() const { return m_tag == Text || m_tag == Attachment || m_tag == SharedContact; }
    // The text of a text payload.
    std::optional<std::string> textContents() const;
    // The attachment an attachment payload names.
    std::optional<Uuid> attachmentId() const;
    // A finished call record that ended as missed.
    bool isMissedCall() const;
    // A member joining or leaving a group's call: a line that names the
    // member who sent it.
    bool isConferenceEvent() const;

    friend bool operator==(const ItemPayload&, const ItemPayload&) = default;

private:
    ItemPayload(Tag tag, std::vector<uint8_t> bytes) : m_tag(tag), m_bytes(std::move(bytes)) {}

    Tag m_tag;
    std::vector<uint8_t> m_bytes;
};

} // namespace localcore
