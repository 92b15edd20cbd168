/*
 * Forwards an alias lookup to the core library as a stream of ResolveResult items.
 */
#include "api/messaging/contact_resolver_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Stream<ResolveResult> ContactResolverCalls::resolve(const ContactResolver& resolver, const QString& alias)
{
    return CoreCalls::stream<ResolveResult>(fn::ContactResolver_resolve, resolver, alias);
}

} // namespace mervanta
