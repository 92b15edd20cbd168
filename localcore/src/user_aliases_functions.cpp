/*
 * Serves the calls on the account's own aliases, answering through the call's stream. Both setters
 * share setAlias, which posts Processing at once and schedules the change on the sink; the
 * scheduled job then posts one outcome and closes the stream, or posts an error if the session has
 * closed. getCurrent hands the session a function that reads the account from the service each
 * time it runs.
 */
#include "user_aliases_functions.h"

#include "call.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "sqlite_error.h"

namespace localcore {

namespace {

void postAliasOutcome(StreamSink& sink, SetAliasOutcome outcome)
{
    ByteWriter item = StreamSink::item();
    item.writeEnum(static_cast<int32_t>(outcome));
    sink.postItem(item);
}
} // namespace

void UserAliasesFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::UserAliases_getCurrent, &UserAliasesFunctions::getCurrent},
        {fn::UserAliases_setEmail, &UserAliasesFunctions::setEmail},
        {fn::UserAliases_setHandle, &UserAliasesFunctions::setHandle},
    });
}

void UserAliasesFunctions::getCurrent(Call& call)
{
    std::shared_ptr<Session> session = UserAliasesObject::readState(call);
    session->follow(call.sink(), {}, {"account:" + session->account().toString()}, [session](StreamSink& sink) {
        const std::optional<ServiceAccount> account = session->service().account(session->account());
        // An account the service does not find posts no item, rather than one with empty fields.
        if (!account)
            return;
        ByteWriter item = StreamSink::item();
        item.writeOptionalText(account->email);
        item.writeOptionalText(account->username);
        sink.postItem(item);
    });
}

void UserAliasesFunctions::setEmail(Call& call)
{
    setAlias(call, true);
}

void UserAliasesFunctions::setHandle(Call& call)
{
    setAlias(call, false);
}

void UserAliasesFunctions::setAlias(Call& call, bool email)
{
    std::shared_ptr<Session> session = UserAliasesObject::readState(call);
    const std::optional<std::string> alias = call.args().readOptionalText();
    Core& core = call.core();
    const StreamSink::Ptr sink = call.sink();
    // Posted before the job is scheduled, so it comes ahead of the outcome.
    postAliasOutcome(*sink, SetAliasOutcome::Processing);
    // The session and the alias are captured by value, so the job does not depend on the call's
    // arguments; core is held by reference and must outlive the job.
    sink->schedule([&core, session, alias, email](StreamSink& s) {
        // Tested when the job runs, because the session may close after the call was accepted.
        if (session->isClosed()) {
            s.postError(Session::kEndedText);
            return;
        }
        // Stays in force when the service throws SqliteError, so the stream still gets an outcome
        // and is closed.
        SetAliasOutcome outcome = SetAliasOutcome::ServerError;
        // A forced outcome replaces the service call, so the alias is not changed. The text
        // "ioError" gives IoError, anything else ServerError.
        if (const std::optional<std::string> forced =
                core.serviceHub().switches().takeOutcome(email ? "setEmail" : "setHandle")) {
            outcome = *forced == "ioError" ? SetAliasOutcome::IoError : SetAliasOutcome::ServerError;
        } else {
            try {
                outcome = session->service().setAlias(session->account(), email, alias);
            } catch (const SqliteError& e) {
                core.warn(std::string("setting an alias: service database failure: ") + e.what());
            }
        }
        postAliasOutcome(s, outcome);
        s.postClose();
    });
}

} // namespace localcore
