#pragma once

#include "api/attachments/attachment_processing.h"

#include <QList>

#include <array>
#include <cstdint>
#include <tuple>

namespace mervanta {

// One item of a worker's state stream: every attachment that the worker is
// transferring at that moment; it replaces the previous item.
struct AttachmentWorkerState {
    // The worker's own counters; carried, not read.
    int64_t counter0 = 0;
    int64_t counter1 = 0;
    QList<AttachmentProcessing> processing;

    static constexpr const char* typeName = "AttachmentWorkerState";
    static constexpr std::array fieldNames = {"counter0", "counter1", "processing"};
    auto fields() { return std::tie(counter0, counter1, processing); }
    auto fields() const { return std::tie(counter0, counter1, processing); }
    friend bool operator==(const AttachmentWorkerState&, const AttachmentWorkerState&) = default;
};

} // namespace mervanta
