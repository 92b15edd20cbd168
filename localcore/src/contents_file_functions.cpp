/*
 * Exposes the operations of a contents file through a function table. Each handler takes the file
 * from the call's object, reads its arguments, and hands OneItemStream a closure that works on its
 * own copies and writes a single item. answerOutcome is the common path for operations that change
 * or export; parts and readPart write their results themselves. answerContents works the other way
 * round, turning a file into a handle for the caller.
 */
#include "contents_file_functions.h"

#include "call.h"
#include "core.h"
#include "function_table.h"
#include "mail_objects.h"
#include "one_item_stream.h"

namespace localcore {

namespace {

enum ResultTag : int32_t { Ok = 0, Error = 1 };

// PartResult: ok, or error with kind and message.
void writeOutcome(ByteWriter& item, const ContentsFile::Outcome& outcome)
{
    // An empty outcome means success, so the test reads the reverse of a usual optional.
    if (!outcome) {
        item.writeUnionTag(Ok);
        return;
    }
    item.writeUnionTag(Error);
    item.writeText(outcome->kind);
    item.writeText(outcome->message);
}

// Runs a write or export on the file and answers its PartResult.
void answerOutcome(Call& call, const std::shared_ptr<ContentsFile>& file,
                   std::function<ContentsFile::Outcome(ContentsFile&)> work)
{
    // The closure shares ownership of the file, so the file stays alive until the work is done
    // even if the handle goes first.
    OneItemStream::run(call, [file, work = std::move(work)](ByteWriter& item) { writeOutcome(item, work(*file)); });
}

} // namespace

void ContentsFileFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::EmailFile_appendPart, &ContentsFileFunctions::appendPart},
        {fn::EmailFile_appendPartBytes, &ContentsFileFunctions::appendPartBytes},
        {fn::EmailFile_exportPart, &ContentsFileFunctions::exportPart},
        {fn::EmailFile_parts, &ContentsFileFunctions::parts},
        {fn::EmailFile_readPart, &ContentsFileFunctions::readPart},
        {fn::EmailFile_removePart, &ContentsFileFunctions::removePart},
        {fn::EmailFile_replacePart0Bytes, &ContentsFileFunctions::replacePart0Bytes},
    });
}

void ContentsFileFunctions::answerContents(Call& call, std::function<std::shared_ptr<ContentsFile>()> open)
{
    Core& core = call.core();
    call.sink()->schedule([&core, open = std::move(open)](StreamSink& sink) {
        std::shared_ptr<ContentsFile> file;
        try {
            // Only open is guarded: its exception becomes a stream error, and no item has been
            // written yet.
            file = open();
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        ByteWriter item = StreamSink::item();
        // Has to precede the move of the file below, which leaves the pointer null.
        item.writeOptionPresent(file != nullptr);
        EmailFileObject* object = nullptr;
        if (file) {
            object = core.handles().adopt(new EmailFileObject(std::move(file)));
            item.writeHandle(object, static_cast<int32_t>(sizeof(EmailFileObject)));
        }
        if (sink.postItem(item)) {
            sink.postClose();
        } else if (object) {
            // The item was not accepted by the stream, so the handle adopted for it has to be
            // given up here.
            core.handles().release(static_cast<CoreObject*>(object));
        }
    });
}

void ContentsFileFunctions::appendPart(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    const std::string path = call.args().readText();
    answerOutcome(call, file, [path](ContentsFile& f) { return f.appendFile(path); });
}

void ContentsFileFunctions::appendPartBytes(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    // Arguments have to be read in the order they come in the call: name, type, bytes.
    const std::string name = call.args().readText();
    const std::string mimeType = call.args().readText();
    const std::vector<uint8_t> bytes = call.args().readBytes();
    answerOutcome(call, file, [name, mimeType, bytes](ContentsFile& f) { return f.append(name, mimeType, bytes); });
}

void ContentsFileFunctions::exportPart(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    const uint64_t index = call.args().readU64();
    const std::string path = call.args().readText();
    answerOutcome(call, file, [index, path](ContentsFile& f) { return f.exportTo(index, path); });
}

void ContentsFileFunctions::parts(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    OneItemStream::run(call, [file](ByteWriter& item) {
        const std::vector<ContentsFile::Part> parts = file->parts();
        // The count goes ahead of the elements, so two parts are written as 2 followed by six
        // fields. A file whose check fails gives an empty list with a count of 0, not an error.
        item.writeListCount(parts.size());
        for (const ContentsFile::Part& part : parts) {
            item.writeText(part.name);
            item.writeText(part.mimeType);
            item.writeI64(part.size);
        }
    });
}

void ContentsFileFunctions::readPart(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    const uint64_t index = call.args().readU64();
    OneItemStream::run(call, [file, index](ByteWriter& item) {
        // ReadAll: ok with the bytes as stored, or error with the reason.
        const std::variant<std::vector<uint8_t>, ContentsFile::Failure> content = file->read(index);
        // An empty part still counts as ok, with zero bytes; only the other alternative of the
        // variant is an error.
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&content)) {
            item.writeUnionTag(Ok);
            item.writeBytes(*bytes);
        } else {
            const auto& failure = std::get<ContentsFile::Failure>(content);
            item.writeUnionTag(Error);
            item.writeText(failure.kind);
            item.writeText(failure.message);
        }
    });
}

// Later parts move down at once, so removing parts 1 and 2 takes 2 first and then 1, or 1 twice.
void ContentsFileFunctions::removePart(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    const uint64_t index = call.args().readU64();
    answerOutcome(call, file, [index](ContentsFile& f) { return f.remove(index); });
}

void ContentsFileFunctions::replacePart0Bytes(Call& call)
{
    const std::shared_ptr<ContentsFile> file = EmailFileObject::readState(call);
    const std::vector<uint8_t> bytes = call.args().readBytes();
    // The body keeps its name and media type; only its bytes get a new value.
    answerOutcome(call, file, [bytes](ContentsFile& f) { return f.replaceBody(bytes); });
}

} // namespace localcore
