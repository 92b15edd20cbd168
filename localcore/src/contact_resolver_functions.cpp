/*
 * Answers a lookup by alias with two stream items: pending during the call itself, then a verdict
 * from a job scheduled on the sink. The job shares ownership of the session, so the session
 * outlives the call. An exception in the job ends it with a posted error instead of a verdict.
 */
#include "contact_resolver_functions.h"

#include "alias_rules.h"
#include "call.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {
// Wire tags of the resolver's answers.
enum : int32_t { Pending = 0, NotFound = 1, AuthError = 2, Found = 3 };
} // namespace

void ContactResolverFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::ContactResolver_resolve, &ContactResolverFunctions::resolve},
    });
}

void ContactResolverFunctions::resolve(Call& call)
{
    std::shared_ptr<Session> session = ContactResolverObject::readState(call);
    const std::string alias = AliasRules::normalize(call.args().readText());
    Core& core = call.core();
    const StreamSink::Ptr sink = call.sink();
    ByteWriter pending = StreamSink::item();
    pending.writeUnionTag(Pending);
    // Posted before the job is scheduled, so that no verdict can come ahead of it.
    sink->postItem(pending);
    sink->schedule([&core, session, alias](StreamSink& s) {
        try {
            session->requireOpen();
            ByteWriter item = StreamSink::item();
            // Tested before the lookup, so a lost session gives AuthError even for an alias that
            // exists.
            if (core.serviceHub().switches().takeOutcome("resolve") || !session->holdsCurrentSession()) {
                item.writeUnionTag(AuthError);
            } else if (const std::optional<ServiceAccount> account = session->service().findByAlias(alias)) {
                item.writeUnionTag(Found);
                item.writeUuid(account->uid.bytes());
            } else {
                item.writeUnionTag(NotFound);
            }
            if (s.postItem(item))
                s.postClose();
        } catch (const std::exception& e) {
            s.postError(e.what());
        }
    });
}

} // namespace localcore
