/*
 * Turns a stream of export progress into a single outcome. follow() listens with three callbacks
 * that share one Following, and whichever sees the end first settles it; later events find it
 * settled and do nothing. outcomeOf() puts a completer behind the same path so that a coroutine
 * can await the result. The outcome then gives its own type name and text for the log.
 */
#include "app/attachments/engine/export_follower.h"

#include "api/async/completer.h"
#include "api/errors/mervanta_error.h"

#include <memory>

namespace mervanta {

namespace {

struct Following {
    std::function<void(const ExportFollower::Outcome&)> onOutcome;
    StreamSubscription subscription;
    bool settled = false;

    // `cancelStream` is true when an item decided the outcome, as more items could still follow; a
    // failure or a close passes false and leaves the subscription alone.
    void settle(const ExportFollower::Outcome& outcome, bool cancelStream)
    {
        if (settled) {
            return;
        }
        settled = true;
        // Moved to a local first, because cancelling may release the stream's callbacks and with
        // them this object; after the cancel only the local is used.
        auto callback = std::move(onOutcome);
        if (cancelStream) {
            subscription.cancel();
        }
        callback(outcome);
    }
};

} // namespace

// The failure must not be null, since it is rethrown here to find out its type.
QString failureTypeName(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MervantaError& error) {
        return error.typeName();
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

QString ExportFollower::Outcome::errorType() const
{
    switch (kind) {
    case Kind::completed:
        return QString();
    case Kind::errorItem:
        return QStringLiteral("AttachmentReadError");
    case Kind::streamFailed:
        return failureTypeName(failure);
    case Kind::closedEarly:
        break;
    }
    // An early close carries no exception, only closedEarlyText, so its type is logged as that of
    // a plain text.
    return QStringLiteral("String");
}

QString ExportFollower::Outcome::errorText() const
{
    switch (kind) {
    case Kind::completed:
        return QString();
    case Kind::errorItem:
        return readError.logText();
    case Kind::streamFailed:
        return failureText(failure);
    case Kind::closedEarly:
        break;
    }
    return closedEarlyText;
}

void ExportFollower::follow(Stream<ExportProgress> stream, std::function<void(const Outcome&)> onOutcome)
{
    auto following = std::make_shared<Following>();
    following->onOutcome = std::move(onOutcome);
    // The stream's callbacks hold the state until the stream ends or is
    // cancelled; nothing else needs to keep it.
    following->subscription = stream.listen(
        [following](ExportProgress item) {
            if (const auto* error = std::get_if<ExportProgress::Error>(&item.value)) {
                following->settle(Outcome{Outcome::Kind::errorItem, error->error, nullptr}, true);
            } else if (item.isCompleted()) {
                following->settle(Outcome{Outcome::Kind::completed, {}, nullptr}, true);
            }
        },
        [following](std::exception_ptr failure) {
            following->settle(Outcome{Outcome::Kind::streamFailed, {}, std::move(failure)}, false);
        },
        [following] { following->settle(Outcome{Outcome::Kind::closedEarly, {}, nullptr}, false); });
}

QCoro::Task<ExportFollower::Outcome> ExportFollower::outcomeOf(Stream<ExportProgress> stream)
{
    auto completer = Completer<Outcome>::create();
    follow(std::move(stream), [completer](const Outcome& outcome) { completer->complete(outcome); });
    Outcome outcome = co_await completer->wait();
    co_return outcome;
}

} // namespace mervanta
