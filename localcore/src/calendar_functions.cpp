/*
 * Answers the calendar calls by decoding the argument bytes, handing the work to CalendarBook and
 * encoding its result. Handlers read the state object first and then the remaining arguments in
 * wire order, since each read consumes the next bytes. The deferred work runs in closures that
 * capture the shared session and the decoded values, not the Call. Adding and editing share one
 * field decoder, while the range query stays subscribed to the calendar topic.
 */
#include "calendar_functions.h"

#include "calendar_book.h"
#include "call.h"
#include "command_stream.h"
#include "contents_file_functions.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "mail_objects.h"
#include "one_item_stream.h"

namespace localcore {

namespace {

// The fields of an entry after its id: title, location, start, end.
CalendarBook::Entry readFields(ByteReader& args, const Uuid& id)
{
    CalendarBook::Entry entry;
    entry.id = id;
    // Each read must stay a statement of its own, in this order: start and end have the same wire
    // type, so swapping them would go unnoticed.
    entry.title = args.readText();
    entry.location = args.readOptionalText();
    entry.start = args.readDateTime();
    entry.end = args.readDateTime();
    return entry;
}

} // namespace

void CalendarFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Messaging_calendarList, &CalendarFunctions::calendarList},
        {fn::CalendarList_accessContents, &CalendarFunctions::accessContents},
        {fn::CalendarList_addEntry, &CalendarFunctions::addEntry},
        {fn::CalendarList_editEntry, &CalendarFunctions::editEntry},
        {fn::CalendarList_getEntries, &CalendarFunctions::getEntries},
        {fn::CalendarList_removeEntry, &CalendarFunctions::removeEntry},
    });
}

void CalendarFunctions::calendarList(Call& call)
{
    const std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    CalendarListObject::writeNew(call, session);
}

void CalendarFunctions::accessContents(Call& call)
{
    const std::shared_ptr<Session> session = CalendarListObject::readState(call);
    const Uuid id(call.args().readUuid());
    ContentsFileFunctions::answerContents(call, [session, id] { return CalendarBook::contents(session, id); });
}

void CalendarFunctions::addEntry(Call& call)
{
    const std::shared_ptr<Session> session = CalendarListObject::readState(call);
    // The empty id only fills the field; add stores the entry under a new id, which becomes the
    // stream's one item.
    const CalendarBook::Entry entry = readFields(call.args(), Uuid());
    OneItemStream::run(call, [session, entry](ByteWriter& item) {
        item.writeUuid(CalendarBook::add(*session, entry).bytes());
    });
}

void CalendarFunctions::editEntry(Call& call)
{
    const std::shared_ptr<Session> session = CalendarListObject::readState(call);
    const Uuid id(call.args().readUuid());
    // The id precedes the fields here. Since edit replaces every field, the application sends the
    // unchanged ones too.
    const CalendarBook::Entry entry = readFields(call.args(), id);
    CommandStream::run(call, [session, entry] { CalendarBook::edit(*session, entry); });
}

void CalendarFunctions::getEntries(Call& call)
{
    const std::shared_ptr<Session> session = CalendarListObject::readState(call);
    const int64_t start = call.args().readDateTime();
    const int64_t end = call.args().readDateTime();
    // Both bounds are read before sink() is called, because the sink must be the last argument and
    // sink() refuses trailing bytes.
    session->follow(call.sink(), {CalendarBook::kTopic}, {}, [session, start, end](StreamSink& sink) {
        if (session->isClosed())
            return;
        ByteWriter item = StreamSink::item();
        try {
            // The item is built completely before it is posted, so a failure halfway drops the
            // partial list and sends only the error.
            const std::vector<CalendarBook::Entry> entries = CalendarBook::between(*session, start, end);
            item.writeListCount(entries.size());
            for (const CalendarBook::Entry& entry : entries) {
                item.writeUuid(entry.id.bytes());
                item.writeText(entry.title);
                item.writeOptionalText(entry.location);
                item.writeDateTime(entry.start);
                item.writeDateTime(entry.end);
            }
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        sink.postItem(item);
    });
}

void CalendarFunctions::removeEntry(Call& call)
{
    const std::shared_ptr<Session> session = CalendarListObject::readState(call);
    const Uuid id(call.args().readUuid());
    CommandStream::run(call, [session, id] { CalendarBook::remove(*session, id); });
}

} // namespace localcore
