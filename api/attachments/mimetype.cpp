/*
 * Answers each question about a media type with one blocking core call that takes the two-word
 * value as its argument; nothing is parsed or cached on this side, so asking twice costs two
 * calls.
 */
#include "api/attachments/mimetype.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Mimetype Mimetype::create(const QString& type)
{
    return CoreCalls::sync<Mimetype>(fn::Mimetype_new, type);
}

QString Mimetype::main() const
{
    return CoreCalls::sync<QString>(fn::Mimetype_main, *this);
}

QString Mimetype::sub() const
{
    return CoreCalls::sync<QString>(fn::Mimetype_sub, *this);
}

QString Mimetype::toString() const
{
    return CoreCalls::sync<QString>(fn::Mimetype_toString, *this);
}

bool Mimetype::isAudio() const
{
    return CoreCalls::sync<bool>(fn::Mimetype_isAudio, *this);
}

bool Mimetype::isImage() const
{
    return CoreCalls::sync<bool>(fn::Mimetype_isImage, *this);
}

bool Mimetype::isVideo() const
{
    return CoreCalls::sync<bool>(fn::Mimetype_isVideo, *this);
}

} // namespace mervanta
