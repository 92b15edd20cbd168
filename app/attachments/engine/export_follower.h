#pragma once

#include "api/async/stream.h"
#include "api/attachments/export_progress.h"

#include <QString>

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Follows one export stream to its outcome: the item marked done, an error
// item, a failure of the stream, or its end before the done item (which is a
// failed export too, never a silent one). Progress items in between are
// skipped; after a done or error item the stream is cancelled.
class ExportFollower {
public:
    struct Outcome {
        enum class Kind { completed, errorItem, streamFailed, closedEarly };
        Kind kind = Kind::completed;
        AttachmentReadError readError;
        std::exception_ptr failure;

        bool succeeded() const { return kind == Kind::completed; }
        // The failure's type name and text as the event log writes them.
        QString errorType() const;
        QString errorText() const;
    };

    // Calls `onOutcome` exactly once, when the outcome is known.
    static void follow(Stream<ExportProgress> stream, std::function<void(const Outcome&)> onOutcome);
    // The outcome, awaited.
    static QCoro::Task<Outcome> outcomeOf(Stream<ExportProgress> stream);

    // The text logged for a stream that ended before its done item.
    static inline const QString closedEarlyText = QStringLiteral("stream closed before completion");
};

// Name of a failure's type as the event log writes it: our failures by
// their kind ("CoreError"), others as "Exception".
QString failureTypeName(const std::exception_ptr& failure);

} // namespace mervanta
