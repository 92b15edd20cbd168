/*
 * Combines the progress hub's and the two transfer workers' streams for one attachment into a
 * single snapshot, and turns that snapshot into display text. start() subscribes; hub values go
 * straight to report(), worker states pass through workerState() first. report() also writes the
 * fraction to a table shared by the whole process. resolveAttachmentTap() is static and reads that
 * table, so a tap needs no instance of this class to know whether the bytes have all moved.
 */
#include "app/chats/files/states/attachment_progress.h"

#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/attachment_ready_calls.h"
#include "app/core/clock.h"
#include "app_localizations.h"
#include "app/utils/formatters.h"
#include "app/widgets/onboarding_catalogue.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace {

// The last fraction any progress reported per attachment, for the process.
QHash<QUuid, double>& latestFractions()
{
    // Built on first use and shared by all instances without a lock, so report() and the tap code
    // have to run on the same thread.
    static QHash<QUuid, double> fractions;
    return fractions;
}

} // namespace

AttachmentProgress::AttachmentProgress(QObject* parent) : QObject(parent) {}

void AttachmentProgress::componentComplete()
{
    m_completed = true;
    // An id set before this point was only stored, so this is where its first subscription
    // happens. Without current sources the object stays at its empty snapshot.
    if (const std::optional<AttachmentSources> sources = AttachmentSources::current())
        start(*sources);
}

void AttachmentProgress::setAttachmentId(const QString& id)
{
    if (id == m_idText)
        return;
    m_idText = id;
    // Text that is not a UUID gives a null id. start() then drops the old subscriptions and makes
    // no new ones.
    m_id = QUuid::fromString(id);
    emit attachmentIdChanged();
    if (m_completed) {
        if (const std::optional<AttachmentSources> sources = AttachmentSources::current())
            start(*sources);
    }
}

void AttachmentProgress::setTotal(qint64 total)
{
    if (total == m_total)
        return;
    m_total = total;
    emit progressChanged();
}

void AttachmentProgress::start(const AttachmentSources& sources)
{
    // One after the other: the hub, the download worker, the upload worker.
    m_subscriptions.clear();
    // Reset ahead of the null check, so switching to an invalid id shows 0 and not the previous
    // attachment's progress. The shared table keeps its entries.
    m_snapshot = {};
    emit progressChanged();
    if (m_id.isNull())
        return;
    // The pointer turns null when this object is destroyed, so a callback that arrives later does
    // nothing.
    QPointer<AttachmentProgress> self(this);
    // A failing source stops contributing; the others go on.
    const auto ignore = [](std::exception_ptr) {};
    if (sources.hub) {
        m_subscriptions.push_back(sources.hub(m_id).listen(
            [self](int32_t thousandths) {
                // 425 thousandths become the fraction 0.425.
                if (self)
                    self->report(thousandths / 1000.0, std::nullopt, std::nullopt);
            },
            ignore));
    }
    for (SharedStream<AttachmentWorkerState>* worker : {sources.download, sources.upload}) {
        if (!worker)
            continue;
        m_subscriptions.push_back(worker->listen(
            [self](const AttachmentWorkerState& state) {
                if (self)
                    self->workerState(state);
            },
            ignore));
    }
}

void AttachmentProgress::workerState(const AttachmentWorkerState& state)
{
    const QString id = m_id.toString();
    for (const AttachmentProcessing& entry : state.processing) {
        // Skipping totals of zero or less also guards the division below. A state without a usable
        // entry for this id leaves the snapshot as it was.
        if (entry.id.toString() != id || entry.total <= 0)
            continue;
        // 300 of 1,200 bytes gives 0.25. An invalid eta is passed as absent, so an earlier finish
        // time stays in place.
        report(double(entry.transferred) / double(entry.total), entry.transferred,
               entry.eta.isValid() ? std::optional<QDateTime>(entry.eta) : std::nullopt);
        return;
    }
}

void AttachmentProgress::report(double fraction, std::optional<qint64> bytes, std::optional<QDateTime> finish)
{
    m_snapshot.fraction = std::clamp(fraction, 0.0, 1.0);
    if (bytes)
        m_snapshot.bytes = bytes;
    if (finish)
        m_snapshot.finish = finish;
    // The newest value replaces the old one even when it is lower, so an attachment whose transfer
    // starts over stops counting as finished.
    latestFractions().insert(m_id, m_snapshot.fraction);
    emit progressChanged();
}

bool AttachmentProgress::attachmentTransferFinished(const QUuid& id)
{
    // An attachment that has not reported in this process reads as 0, so it counts as unfinished.
    return latestFractions().value(id, 0.0) >= 1.0;
}

QString AttachmentProgress::progressText(const AppLocalizations& texts, qint64 total, const Snapshot& snapshot,
                                         bool multiLine, const QDateTime& now)
{
    if (snapshot.fraction >= 1.0)
        return formatFileSize(total);
    // Without worker bytes the amount is worked out from the fraction: 0.25 of 2,000 gives 500.
    // The percentage is rounded, so 0.996 shows as 100% although the finished form above needs a
    // full 1.0.
    const qint64 transferred = snapshot.bytes ? *snapshot.bytes : qint64(std::llround(double(total) * snapshot.fraction));
    const long percentage = std::lround(snapshot.fraction * 100);
    const QString progress = formatTransferSize(transferred) + QStringLiteral(" / ") + formatTransferSize(total)
        + QStringLiteral(" (") + QString::number(percentage) + QStringLiteral("%)");
    if (!snapshot.finish)
        return progress;
    const qint64 left = now.msecsTo(*snapshot.finish);
    // A finish time that has already passed is left out; one that falls exactly on now still shows
    // as zero time left.
    if (left < 0)
        return progress;
    return texts.timeLeft(formatDuration(std::chrono::milliseconds(left)))
        + (multiLine ? QStringLiteral("\n") : QStringLiteral(" \u2022 ")) + progress;
}

QString AttachmentProgress::text() const
{
    // The clock is read at the call, and the property is announced through progressChanged, so the
    // time left moves on with reports and not by itself.
    return progressText(*onboardingCatalogue(this), m_total, m_snapshot, false, Clock::instance().now());
}

QString AttachmentProgress::multiLineText() const
{
    return progressText(*onboardingCatalogue(this), m_total, m_snapshot, true, Clock::instance().now());
}

QCoro::Task<std::optional<Attachment::Stored>> AttachmentProgress::resolveAttachmentTap(AttachmentList attachments,
                                                                                       Attachment::Stored attachment)
{
    // The caller's copy may be outdated, so just its id is used and the decision rests on the
    // state read here.
    Stream<Attachment> states = AttachmentListCalls::getById(attachments, attachment.id);
    const Attachment fresh = co_await states.first();
    const Attachment::Stored* stored = fresh.stored();
    if (!stored)
        co_return std::nullopt;
    // Anything no longer pending, failures included, goes back to the caller to handle.
    if (!std::holds_alternative<CompletionStatus::Pending>(stored->completion.value))
        co_return *stored;
    if (stored->paused) {
        Stream<Done> resume = AttachmentReadyCalls::setPaused(stored->attachment, false);
        co_await resume.first();
        co_return std::nullopt;
    }
    // The last bytes can be reported while the stored state is still pending; such a transfer is
    // not paused.
    if (attachmentTransferFinished(stored->id))
        co_return std::nullopt;
    Stream<Done> pause = AttachmentReadyCalls::setPaused(stored->attachment, true);
    co_await pause.first();
    co_return std::nullopt;
}

} // namespace mervanta

#include "moc_attachment_progress.cpp"
