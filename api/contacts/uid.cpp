/*
 * Converts identifiers to and from text by synchronous core calls, with no local parsing or
 * formatting.
 */
#include "api/contacts/uid.h"

#include "api/transport/core_calls.h"

namespace mervanta {

std::optional<Uid> Uid::parse(const QString& text)
{
    return CoreCalls::sync<std::optional<Uid>>(fn::Uid_parse, text);
}

QString Uid::toString() const
{
    return CoreCalls::sync<QString>(fn::Uid_toString, *this);
}

} // namespace mervanta
