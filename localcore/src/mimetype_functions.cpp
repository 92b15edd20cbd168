/*
 * Lets callers create a media type from text and ask about it later through its two words.
 * create() normalises the text and has it numbered; the other operations go through readType(),
 * which turns the words back into text before taking it apart. No state is kept here: the
 * numbering lives in MediaType's table.
 */
#include "mimetype_functions.h"

#include "call.h"
#include "function_table.h"
#include "media_type.h"

namespace localcore {

namespace {

// The words are read in the order in which create() writes them, number first and tag second;
// swapped, the tag check in MediaType::typeOf() would refuse them.
std::string readType(Call& call)
{
    MediaType::Words words;
    words.word0 = call.args().readI64();
    words.word1 = call.args().readI64();
    std::optional<std::string> type = MediaType::typeOf(words);
    if (!type)
        throw CallError::coreError("unknown media type");
    return *type;
}

} // namespace

void MimetypeFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Mimetype_isAudio, &MimetypeFunctions::isAudio},
        {fn::Mimetype_isImage, &MimetypeFunctions::isImage},
        {fn::Mimetype_isVideo, &MimetypeFunctions::isVideo},
        {fn::Mimetype_main, &MimetypeFunctions::main},
        {fn::Mimetype_new, &MimetypeFunctions::create},
        {fn::Mimetype_sub, &MimetypeFunctions::sub},
        {fn::Mimetype_toString, &MimetypeFunctions::toString},
    });
}

void MimetypeFunctions::isAudio(Call& call)
{
    // Only the part before the slash decides, so "audio/ogg" counts as audio and
    // "application/octet-stream" as none of the three kinds.
    call.result().writeBool(MediaType::mainOf(readType(call)) == "audio");
}

void MimetypeFunctions::isImage(Call& call)
{
    call.result().writeBool(MediaType::mainOf(readType(call)) == "image");
}

void MimetypeFunctions::isVideo(Call& call)
{
    call.result().writeBool(MediaType::mainOf(readType(call)) == "video");
}

void MimetypeFunctions::main(Call& call)
{
    call.result().writeText(MediaType::mainOf(readType(call)));
}

void MimetypeFunctions::create(Call& call)
{
    const std::optional<std::string> type = MediaType::normalize(call.args().readText());
    if (!type)
        throw CallError::coreError("not a media type");
    const std::optional<MediaType::Words> words = MediaType::wordsOf(*type);
    // Reached only for a well-formed type that is new while the table is full; known types still
    // get their words.
    if (!words)
        throw CallError::coreError("too many media types");
    call.result().writeI64(words->word0);
    call.result().writeI64(words->word1);
}

void MimetypeFunctions::sub(Call& call)
{
    call.result().writeText(MediaType::subOf(readType(call)));
}

void MimetypeFunctions::toString(Call& call)
{
    call.result().writeText(readType(call));
}

} // namespace localcore
