/*
 * Turns onboarding calls into queued work. Each handler reads its arguments in wire order,
 * captures them by value together with the service, and gives runRequest a closure that does the
 * work. runRequest posts Processing at once and schedules the closure on the call's sink, which
 * then posts the outcome and closes the stream.
 */
#include "account_functions.h"

#include "call.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "sqlite_error.h"

#include <algorithm>
#include <functional>

namespace localcore {

namespace {

using Work = std::function<Service::SigninResult()>;

// The position of the name in kOnboardOutcomeNames is the enum value, so that list and
// OnboardOutcome must keep the same order: the name at index 2 becomes the outcome numbered 2.
OnboardOutcome outcomeNamed(const std::string& name)
{
    const auto it = std::find(kOnboardOutcomeNames.begin(), kOnboardOutcomeNames.end(), name);
    return static_cast<OnboardOutcome>(it - kOnboardOutcomeNames.begin());
}

// One item: the outcome's tag, and for a success of a sign-in or sign-up the
// account data.
bool postOnboardOutcome(StreamSink& sink, OnboardOutcome outcome, const std::optional<SigninTicket>& ticket = std::nullopt)
{
    ByteWriter item = StreamSink::item();
    item.writeI32(static_cast<int32_t>(outcome));
    // No presence flag precedes the ticket, so the receiver has to tell from the outcome and the
    // item's length whether account data follows.
    if (ticket)
        item.writeText(ticket->encode());
    return sink.postItem(item);
}

// Answers processing at once, then runs the request on the stream's queue:
// a forced outcome of the test switches takes its place; a failure of the
// service's database is a server error. Nothing secret is logged.
void runRequest(Call& call, const std::string& operation, Work work)
{
    Core& core = call.core();
    const StreamSink::Ptr sink = call.sink();
    postOnboardOutcome(*sink, OnboardOutcome::Processing);
    // The queue may run this after the call has returned, so the operation and the work are held
    // by value. The core is held by reference and must outlive the queued work.
    sink->schedule([&core, operation, work = std::move(work)](StreamSink& s) {
        Service::SigninResult result;
        // A forced outcome skips work() altogether: the service is not touched and the result
        // carries no ticket.
        if (const std::optional<std::string> forced = core.serviceHub().switches().takeOutcome(operation)) {
            result.outcome = outcomeNamed(*forced);
        } else {
            try {
                result = work();
            } catch (const SqliteError& e) {
                // A database failure becomes an ordinary outcome, so the stream still gets its
                // item and its close. Another exception ends the stream with an error and skips
                // both the log line below and the close.
                core.warn(operation + ": service database failure: " + e.what());
                result.outcome = OnboardOutcome::ServerError;
            } catch (const std::exception& e) {
                s.postError(e.what());
                return;
            }
        }
        std::string line = operation + ": " + std::string(kOnboardOutcomeNames[static_cast<size_t>(result.outcome)]);
        if (result.ticket)
            line += " for account " + result.ticket->account.toString();
        core.log().write("localcore.service", CoreLog::Info, line);
        if (postOnboardOutcome(s, result.outcome, result.ticket))
            s.postClose();
    });
}

} // namespace

void AccountFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::ApiEndpoint_resetPassword, &AccountFunctions::resetPassword},
        {fn::ApiEndpoint_signin, &AccountFunctions::signin},
        {fn::ApiEndpoint_signinWithToken, &AccountFunctions::signinWithToken},
        {fn::ApiEndpoint_signup, &AccountFunctions::signup},
    });
}

void AccountFunctions::resetPassword(Call& call)
{
    const std::shared_ptr<Service> service = ApiEndpointObject::readState(call);
    const std::string alias = call.args().readText();
    runRequest(call, "resetPassword", [service, alias] {
        // A reset yields only an outcome; the empty ticket makes it fit the result type that
        // runRequest shares among the four requests.
        return Service::SigninResult{service->resetPassword(alias), std::nullopt};
    });
}

void AccountFunctions::signin(Call& call)
{
    const std::shared_ptr<Service> service = ApiEndpointObject::readState(call);
    const std::string alias = call.args().readText();
    const std::string password = call.args().readText();
    runRequest(call, "signin", [service, alias, password] { return service->signin(alias, password); });
}

void AccountFunctions::signinWithToken(Call& call)
{
    const std::shared_ptr<Service> service = ApiEndpointObject::readState(call);
    const std::string email = call.args().readText();
    const std::string token = call.args().readText();
    // Read now and not on the queue, so a later change of the switches does not affect a request
    // already waiting.
    const std::optional<std::string> accepted = call.core().serviceHub().switches().acceptedIdentityToken();
    runRequest(call, "signinWithToken",
               [service, email, token, accepted] { return service->signinWithToken(email, token, accepted); });
}

void AccountFunctions::signup(Call& call)
{
    const std::shared_ptr<Service> service = ApiEndpointObject::readState(call);
    ByteReader& args = call.args();
    Service::Signup request;
    // These reads consume the arguments one after another; changing their order would put texts
    // into the wrong fields.
    request.firstName = args.readText();
    request.lastName = args.readText();
    request.email = args.readOptionalText();
    request.username = args.readOptionalText();
    request.password = args.readText();
    request.inviteCode = args.readOptionalText();
    runRequest(call, "signup", [service, request] { return service->signup(request); });
}

} // namespace localcore
