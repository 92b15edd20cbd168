#include "api/attachments/mimetype.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Mimetype Mimetype::create(const QString& type)
{
    return CoreCalls::sync<Mimetype>(226, type);
}

QString Mimetype::main() const
{
    return CoreCalls::sync<QString>(225, *this);
}

QString Mimetype::sub() const
{
    return CoreCalls::sync<QString>(227, *this);
}

QString Mimetype::toString() const
{
    return CoreCalls::sync<QString>(228, *this);
}

bool Mimetype::isAudio() const
{
    return CoreCalls::sync<bool>(221, *this);
}

bool Mimetype::isImage() const
{
    return CoreCalls::sync<bool>(222, *this);
}

bool Mimetype::isVideo() const
{
    return CoreCalls::sync<bool>(224, *this);
}

} // namespace mervanta
