/*
 * Carries out calendar operations against whichever session is open at the moment of the call,
 * without caching it, so signing in or out takes effect on the next operation. The list operations
 * return the core's streams as they are. readNotes and writeNotes work in two steps: contents
 * opens the entry's file, then part 0 is read or replaced.
 */
#include "app/calendar/engine/calendar_core_access.h"

#include "api/app/app.h"
#include "api/calendar/calendar_list_calls.h"
#include "api/calendar/calendar_notes.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email_file_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/first_within.h"

#include <optional>

namespace mervanta {

namespace {

// Turns any exception into an empty result, so signedIn can answer false instead of throwing and
// requireCalendar has one case to test.
std::optional<Messaging> currentMessaging()
{
    try {
        return App::messaging();
    } catch (...) {
        // The bindings are not started (views made in tests).
        return std::nullopt;
    }
}

// The session's calendar list, asked anew; fails when nobody is signed in.
CalendarList requireCalendar()
{
    const std::optional<Messaging> messaging = currentMessaging();
    if (!messaging)
        throw MervantaError(QStringLiteral("Null check operator used on a null value"));
    return MessagingCalls::calendarList(*messaging);
}

class SessionCalendarAccess final : public CalendarCoreAccess {
public:
    bool signedIn() const override { return currentMessaging().has_value(); }

    // Without a session requireCalendar throws before a stream exists, so the caller gets the
    // exception from the call itself. The other stream operations behave the same way.
    Stream<QList<CalendarEntry>> entries(const QDateTime& from, const QDateTime& to) override
    {
        return CalendarListCalls::getEntries(requireCalendar(), from, to);
    }
    Stream<QUuid> addEntry(const AddCalendarEntry& entry) override
    {
        return CalendarListCalls::addEntry(requireCalendar(), entry);
    }
    Stream<Done> editEntry(const CalendarEntry& entry) override
    {
        return CalendarListCalls::editEntry(requireCalendar(), entry);
    }
    Stream<Done> removeEntry(const QUuid& id) override
    {
        return CalendarListCalls::removeEntry(requireCalendar(), id);
    }

    // The limit applies to opening and reading separately, so with 5000 ms the two together may
    // take about 10 seconds. The arguments are taken by value because a coroutine can outlive the
    // caller's variables once it suspends.
    QCoro::Task<QByteArray> readNotes(QUuid id, std::chrono::milliseconds wait) override
    {
        QCoro::Task<EmailFile> opening = contents(id, wait);
        const EmailFile file = co_await std::move(opening);
        std::optional<QByteArray> bytes;
        // Only the read is guarded: its failures become the one "unreadable" error below, while a
        // failure to open the file keeps its own message.
        try {
            QCoro::Task<ReadAll> reading = firstWithin(EmailFileCalls::readPart(file, 0), wait);
            const ReadAll read = co_await std::move(reading);
            // A result that holds no bytes leaves the optional empty and counts as unreadable. An
            // empty byte array is still a value and is returned as such.
            if (const QByteArray* data = read.bytes())
                bytes = *data;
        } catch (const std::exception&) {
        }
        if (!bytes)
            throw MervantaError(QString::fromLatin1(CalendarNotes::kNotesUnreadable));
        co_return *bytes;
    }

    QCoro::Task<void> writeNotes(QUuid id, QByteArray bytes, std::chrono::milliseconds wait) override
    {
        QCoro::Task<EmailFile> opening = contents(id, wait);
        const EmailFile file = co_await std::move(opening);
        // Exceptions from the write pass straight to the caller, unlike in readNotes; an error
        // that the core reports as a result is turned into one below.
        QCoro::Task<PartResult> writing = firstWithin(EmailFileCalls::replacePart0Bytes(file, bytes), wait);
        const PartResult result = co_await std::move(writing);
        if (const auto* error = std::get_if<PartResult::Error>(&result.value))
            throw MervantaError(error->message);
    }

private:
    // Opens the contents file for both notes operations. Being a coroutine, it delivers a missing
    // session as an exception when awaited, and an empty answer from the core as "entry not
    // found".
    static QCoro::Task<EmailFile> contents(QUuid id, std::chrono::milliseconds wait)
    {
        QCoro::Task<std::optional<EmailFile>> opening =
            firstWithin(CalendarListCalls::accessContents(requireCalendar(), id), wait);
        const std::optional<EmailFile> file = co_await std::move(opening);
        if (!file)
            throw MervantaError(QString::fromLatin1(CalendarNotes::kEntryNotFound));
        co_return *file;
    }
};

} // namespace

std::unique_ptr<CalendarCoreAccess> CalendarCoreAccess::signedInSession()
{
    return std::make_unique<SessionCalendarAccess>();
}

} // namespace mervanta
