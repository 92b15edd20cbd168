/*
 * Reads and writes an entry's notes in two awaited steps: fetch the contents file by entry id,
 * then read or replace its part 0. Both operations share the lookup, so a missing entry fails
 * alike in each.
 */
#include "api/calendar/calendar_notes.h"

#include "api/calendar/calendar_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email_file_calls.h"

#include <optional>

namespace mervanta {

namespace {

// The entry's contents file; fails with "Calendar entry not found" when
// there is none.
QCoro::Task<EmailFile> contentsOf(CalendarList calendar, QUuid entryId)
{
    Stream<std::optional<EmailFile>> access = CalendarListCalls::accessContents(calendar, entryId);
    const std::optional<EmailFile> file = co_await access.first();
    if (!file) {
        throw MervantaError(QString::fromLatin1(CalendarNotes::kEntryNotFound));
    }
    co_return *file;
}

} // namespace

QCoro::Task<QString> CalendarNotes::read(CalendarList calendar, QUuid entryId)
{
    const QString unreadable = QString::fromLatin1(kNotesUnreadable);
    const QString notFound = QString::fromLatin1(kEntryNotFound);
    std::optional<ReadAll> content;
    try {
        const EmailFile file = co_await contentsOf(calendar, entryId);
        Stream<ReadAll> reading = EmailFileCalls::readPart(file, 0);
        const ReadAll read = co_await reading.first();
        content = read;
    } catch (const MervantaError& error) {
        // The message alone tells a missing entry from other failures here, so the lookup's throw
        // and this comparison must use the same constant.
        if (error.message() == notFound) {
            throw;
        }
    } catch (const std::exception&) {
    }
    // Null covers both routes to failure: a swallowed exception left content empty, or the read
    // answered its error variant. An empty part still gives a non-null pointer, so it is not
    // reported as unreadable.
    const QByteArray* bytes = content ? content->bytes() : nullptr;
    if (!bytes) {
        throw MervantaError(unreadable);
    }
    co_return EmailFileCalls::bodyText(*bytes);
}

QCoro::Task<void> CalendarNotes::write(CalendarList calendar, QUuid entryId, QString notes)
{
    const EmailFile file = co_await contentsOf(calendar, entryId);
    Stream<PartResult> writing = EmailFileCalls::replacePart0Bytes(file, notes.toUtf8());
    const PartResult result = co_await writing.first();
    if (const auto* error = std::get_if<PartResult::Error>(&result.value)) {
        throw MervantaError(error->message);
    }
}

} // namespace mervanta
