/*
 * Turns both progress sources into one fraction through setFraction(), which also detects changes.
 */
#include "api/attachments/attachment_transfer_progress.h"

#include <algorithm>

namespace mervanta {

bool AttachmentTransferProgress::applyHubItem(int32_t thousandths)
{
    // An item of 250 gives 0.25; 1200 is clamped to 1.
    return setFraction(double(thousandths) / 1000.0);
}

bool AttachmentTransferProgress::applyWorkerState(const AttachmentWorkerState& state)
{
    // The total > 0 test also keeps the division below from dividing by zero.
    const auto entry = std::find_if(state.processing.cbegin(), state.processing.cend(),
                                    [this](const AttachmentProcessing& p) { return p.id == m_id && p.total > 0; });
    if (entry == state.processing.cend()) {
        return false;
    }
    bool changed = setFraction(double(entry->transferred) / double(entry->total));
    if (m_transferred != entry->transferred || m_eta != entry->eta) {
        m_transferred = entry->transferred;
        m_eta = entry->eta;
        changed = true;
    }
    return changed;
}

bool AttachmentTransferProgress::setFraction(double fraction)
{
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // An empty optional equals no number, so a first fraction of 0 counts as a change.
    if (m_fraction == clamped) {
        return false;
    }
    m_fraction = clamped;
    return true;
}

} // namespace mervanta
