#pragma once

#include "api/attachments/attachment_worker_state.h"

#include <QDateTime>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace mervanta {

// The progress of one attachment as the chat shows it, merged from the
// progress hub's items and both workers' states.
//
// A hub item gives the fraction (thousandths / 1000). A worker state gives
// the fraction, the byte count and the expected finish time from its first
// entry for this attachment whose total is above 0; entries with a total of
// 0 or less are passed over, and a state without such an entry changes
// nothing. Every fraction is clamped to 0..1; the byte count and the finish
// time, which hub items lack, keep their last values.
class AttachmentTransferProgress {
public:
    explicit AttachmentTransferProgress(const QUuid& attachmentId)
        : m_id(attachmentId)
    {
    }

    const QUuid& attachmentId() const { return m_id; }

    // Both return true when the progress changed.
    bool applyHubItem(int32_t thousandths);
    bool applyWorkerState(const AttachmentWorkerState& state);

    // Nothing before the first item that counts.
    std::optional<double> fraction() const { return m_fraction; }
    std::optional<int64_t> transferredBytes() const { return m_transferred; }
    std::optional<QDateTime> eta() const { return m_eta; }

    // A fraction of 1: the transfer has finished, and taps that would pause
    // it are ignored.
    bool isFinished() const { return m_fraction == 1.0; }

private:
    bool setFraction(double fraction);

    QUuid m_id;
    std::optional<double> m_fraction;
    std::optional<int64_t> m_transferred;
    std::optional<QDateTime> m_eta;
};

} // namespace mervanta
