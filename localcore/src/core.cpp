/*
 * Creates the process's single Core on first use, fills its function table and stops its threads
 * when the process ends. The constructor lets each function group register itself, so the table is
 * full before a caller gets the instance. Configurations are kept in a list and looked up by
 * number. A static object's destructor triggers the shutdown, which leaves the Core itself
 * allocated.
 */
#include "core.h"

#include "account_functions.h"
#include "alias_availability_functions.h"
#include "app_functions.h"
#include "attachment_list_functions.h"
#include "attachment_ready_functions.h"
#include "attachment_send_functions.h"
#include "attachment_worker_functions.h"
#include "calendar_functions.h"
#include "contact_functions.h"
#include "contact_list_functions.h"
#include "contact_resolver_functions.h"
#include "device_functions.h"
#include "conversation_functions.h"
#include "conversation_list_functions.h"
#include "contents_file_functions.h"
#include "log_functions.h"
#include "mail_functions.h"
#include "members_functions.h"
#include "messaging_functions.h"
#include "mimetype_functions.h"
#include "group_functions.h"
#include "online_functions.h"
#include "player_functions.h"
#include "phone_functions.h"
#include "settings_functions.h"
#include "startup_functions.h"
#include "test_functions.h"
#include "uid_functions.h"
#include "user_aliases_functions.h"
#include "user_contact_functions.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace localcore {

namespace {

constexpr size_t kWorkerThreads = 2;

int32_t initialApiHash()
{
    const char* value = std::getenv("LOCALCORE_API_HASH");
    if (!value || !*value)
        return MESSAGING_API_CONTENT_HASH;
    char* end = nullptr;
    // Base 0 also reads a leading 0 as octal, so "010" gives 8.
    const long long parsed = std::strtoll(value, &end, 0); // decimal or 0x-hex
    // Text without a number, or with anything after it such as "12x", falls back to the built-in
    // hash.
    if (end == value || *end != '\0')
        return MESSAGING_API_CONTENT_HASH;
    // Keeps the low 32 bits, so 0xFFFFFFFF becomes -1 rather than being refused.
    return static_cast<int32_t>(static_cast<uint32_t>(parsed));
}

std::once_flag s_once;

// Stops the workers when the library is unloaded or the process exits.
struct ShutdownAtExit {
    ~ShutdownAtExit() { Core::shutdown(); }
} s_shutdownAtExit;

} // namespace

Core* Core::s_instance = nullptr;

Core& Core::instance()
{
    // Threads that arrive during construction wait here. Code run by the constructor must not call
    // instance(), as it would wait on itself.
    std::call_once(s_once, [] { s_instance = new Core(); });
    return *s_instance;
}

void Core::shutdown()
{
    // Going through instance() here would build a Core just to stop it.
    if (s_instance) {
        s_instance->m_serviceHub.stopWatching();
        s_instance->m_pool.shutdown(std::chrono::milliseconds(500));
    }
}

// Members are built in the order core.h declares them, so the pool exists before the host that
// takes it. The log is built after the handle registry, so the warning callback must not be
// invoked during construction.
Core::Core()
    : m_pool(kWorkerThreads),
      m_host(m_pool),
      m_handles([this](const std::string& message) { warn(message); }),
      m_dispatcher(*this),
      m_apiHash(initialApiHash())
{
    StartupFunctions::registerIn(m_functions);
    LogFunctions::registerIn(m_functions);
    TestFunctions::registerIn(m_functions);
    AppFunctions::registerIn(m_functions);
    AccountFunctions::registerIn(m_functions);
    AliasAvailabilityFunctions::registerIn(m_functions);
    MessagingFunctions::registerIn(m_functions);
    OnlineFunctions::registerIn(m_functions);
    UserAliasesFunctions::registerIn(m_functions);
    ContactResolverFunctions::registerIn(m_functions);
    SettingsFunctions::registerIn(m_functions);
    UidFunctions::registerIn(m_functions);
    ContactListFunctions::registerIn(m_functions);
    ContactFunctions::registerIn(m_functions);
    MembersFunctions::registerIn(m_functions);
    UserContactFunctions::registerIn(m_functions);
    PhoneFunctions::registerIn(m_functions);
    DeviceFunctions::registerIn(m_functions);
    PlayerFunctions::registerIn(m_functions);
    GroupFunctions::registerIn(m_functions);
    AttachmentListFunctions::registerIn(m_functions);
    AttachmentReadyFunctions::registerIn(m_functions);
    AttachmentSendFunctions::registerIn(m_functions);
    AttachmentWorkerFunctions::registerIn(m_functions);
    MimetypeFunctions::registerIn(m_functions);
    ConversationListFunctions::registerIn(m_functions);
    ConversationFunctions::registerIn(m_functions);
    MailFunctions::registerIn(m_functions);
    ContentsFileFunctions::registerIn(m_functions);
    CalendarFunctions::registerIn(m_functions);
}

int64_t Core::keepConfiguration(AppConfiguration configuration)
{
    m_log.setFilter(configuration.logFilter);
    std::lock_guard lock(m_configurationMutex);
    m_configurations.push_back(std::move(configuration));
    // The size after the push is the id: the first configuration gets 1 and lies at index 0.
    return static_cast<int64_t>(m_configurations.size());
}

std::optional<AppConfiguration> Core::configuration(int64_t id) const
{
    std::lock_guard lock(m_configurationMutex);
    if (id < 1 || id > static_cast<int64_t>(m_configurations.size()))
        return std::nullopt;
    // Copied while the lock is held, since a later push_back may move the elements.
    return m_configurations[static_cast<size_t>(id - 1)];
}

void Core::warn(const std::string& message)
{
    m_log.write("localcore", CoreLog::Warn, message);
}

} // namespace localcore
