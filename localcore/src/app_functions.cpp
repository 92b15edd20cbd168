/*
 * Serves the operations on the core as a whole. Handlers read their arguments and answer through
 * the call's result, an object writer or the call's stream. Those that concern the account fetch
 * the current profile from the service hub at each call, and log extraction and sign-out hand
 * their work to a stream.
 */
#include "app_functions.h"

#include "call.h"
#include "call_error.h"
#include "cameras.h"
#include "command_stream.h"
#include "core.h"
#include "core_objects.h"
#include "core_paths.h"
#include "crypto.h"
#include "function_table.h"
#include "log_extractor.h"
#include "server_address.h"
#include "signin_ticket.h"
#include "video_source.h"

#include <sqlite3.h>

#ifndef LOCALCORE_VERSION
// Must be a string literal, because versions joins it to the text after it at compile time.
#define LOCALCORE_VERSION "0"
#endif

namespace localcore {

namespace {

// The service of the address the application passed, or null when the
// address has none.
std::shared_ptr<Service> serviceFor(Call& call, const std::string& url)
{
    const std::optional<ServerAddress> address = ServerAddress::parse(url);
    // Text that does not parse and an address without a service both give null, which the callers
    // write as an absent object and not as an error.
    if (!address || !address->hasService())
        return nullptr;
    return call.core().serviceHub().service(*address);
}

} // namespace

void AppFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::App_aliasAvailability, &AppFunctions::aliasAvailability},
        {fn::App_clearData, &AppFunctions::clearData},
        {fn::App_extractLogs, &AppFunctions::extractLogs},
        {fn::App_getApiEndpoint, &AppFunctions::getApiEndpoint},
        {fn::App_messaging, &AppFunctions::messaging},
        {fn::App_mutedVideoDevice, &AppFunctions::mutedVideoDevice},
        {fn::App_open, &AppFunctions::open},
        {fn::App_signout, &AppFunctions::signout},
        {fn::App_state, &AppFunctions::state},
        {fn::App_versions, &AppFunctions::versions},
        {fn::App_videoDevices, &AppFunctions::videoDevices},
    });
}

void AppFunctions::aliasAvailability(Call& call)
{
    // Each call makes a new checker with an alias and subscribers of its own, while the service is
    // shared. Without a service a null checker is written.
    std::shared_ptr<Service> service = serviceFor(call, call.args().readText());
    AliasCheckerObject::writeOptional(
        call, service ? std::make_shared<AliasChecker>(std::move(service), call.core().serviceHub().switches()) : nullptr);
}

void AppFunctions::clearData(Call& call)
{
    call.core().serviceHub().currentProfile()->clearData();
}

void AppFunctions::extractLogs(Call& call)
{
    const std::filesystem::path target = call.args().readText();
    // The log path and the switch are read now and copied into the closure, so the queued work
    // does not need the call.
    const std::filesystem::path log = CorePaths::logFile();
    const bool staysOpen = call.core().serviceHub().switches().extractLogsStaysOpen();
    call.sink()->schedule([log, target, staysOpen](StreamSink& sink) {
        // Posts one progress item of total, done and a finished flag. Its result goes back to the
        // extractor, which thereby learns whether the item was accepted.
        auto post = [&sink](int64_t total, int64_t done, bool finished) {
            ByteWriter item = StreamSink::item();
            item.writeI64(total);
            item.writeI64(done);
            item.writeBool(finished);
            return sink.postItem(item);
        };
        try {
            // With the switch set, the stream stays open even after a successful extraction.
            if (LogExtractor::extract(log, target, post) && !staysOpen)
                sink.postClose();
        } catch (const std::exception& e) {
            sink.postError(e.what());
        }
    });
}

void AppFunctions::getApiEndpoint(Call& call)
{
    ApiEndpointObject::writeOptional(call, serviceFor(call, call.args().readText()));
}

void AppFunctions::messaging(Call& call)
{
    MessagingObject::writeOptional(call, call.core().serviceHub().currentProfile()->session());
}

void AppFunctions::mutedVideoDevice(Call& call)
{
    // Built from a fixed id and label, without a look at the cameras.
    VideoDeviceObject::writeNew(call, std::make_shared<VideoSource>(VideoSource{kMutedVideoDeviceId, "Muted video"}));
}

void AppFunctions::open(Call& call)
{
    const std::string data = call.args().readText();
    const std::optional<SigninTicket> ticket = SigninTicket::decode(data);
    // Invalid data is refused before the profile is touched, so an account that is already open
    // stays as it was.
    if (!ticket)
        throw CallError::coreError("the sign-in data is not valid");
    std::shared_ptr<LocalProfile> profile = call.core().serviceHub().currentProfile();
    profile->open(*ticket);
    // The result of opening shows in the profile's state. Any state but Open is only logged as a
    // warning here and the call still returns normally, so the application has to ask for the
    // state.
    if (profile->state() == LocalProfile::State::Open)
        call.core().log().write("localcore.account", CoreLog::Info, "account " + ticket->account.toString() + " opened");
    else
        call.core().log().write("localcore.account", CoreLog::Warn, "the account database did not open intact");
}

void AppFunctions::signout(Call& call)
{
    const bool clear = call.args().readBool();
    // The profile is captured now, so the sign-out acts on the one that was current at the call
    // even if another becomes current before the work runs.
    std::shared_ptr<LocalProfile> profile = call.core().serviceHub().currentProfile();
    Core& core = call.core();
    CommandStream::run(call, [profile, clear, &core] {
        profile->signout(clear);
        core.log().write("localcore.account", CoreLog::Info, clear ? "signed out, data cleared" : "signed out");
    });
}

void AppFunctions::state(Call& call)
{
    call.result().writeEnum(static_cast<int32_t>(call.core().serviceHub().currentProfile()->state()));
}

void AppFunctions::versions(Call& call)
{
    ByteWriter& result = call.result();
    // The receiver gets four texts and a flag by position, so their order is fixed.
    // sqlite3_libversion names the library in use at run time, not the header compiled against.
    result.writeText(std::string("SQLite ") + sqlite3_libversion());
    result.writeText(std::string("liblzma ") + LogExtractor::libraryVersion());
    result.writeText("libsodium " + Crypto::libraryVersion());
    result.writeText(LOCALCORE_VERSION " (localcore)");
    result.writeBool(false);
}

void AppFunctions::videoDevices(Call& call)
{
    // The cameras of this core (none unless a test or the environment names
    // some), now and at every change.
    Cameras::follow(call.core(), call.sink());
}

} // namespace localcore
