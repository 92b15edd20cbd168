#pragma once

#include "crypto.h"
#include "media_facts.h"
#include "uuid.h"

#include <cstdint>
#include <string>

namespace localcore {

// One attachment of a profile's store: what the application sees of it
// (name, size, type, media facts, direction, pause and transfer state) and
// what the core needs to open it (the length of its sealed file and the
// file's own key).
struct AttachmentRecord {
    enum class Direction : int32_t { Upload = 0, Download = 1 };
    // Wire tags of CompletionStatus.
    enum class Completion : int32_t { Pending = 0, Completed = 1, Error = 2 };

    Uuid id;
    std::string name;
    int64_t size = 0;
    std::string mimetype;
    MediaFacts media;
    Direction direction = Direction::Upload;
    Completion completion = Completion::Pending;
    int32_t errorStatus = 0;
    bool paused = false;
    // Stored from a picture for a profile or group: the service keeps its
    // pixels for the avatars of others once it is uploaded.
    bool picture = false;
    uint64_t sealedLength = 0;
    Crypto::Key key{};
};

} // namespace localcore
