/*
 * Keeps a record of what the plug-in registered and reports it as JSON. record() and
 * recordDeviceFacts() append to the same ordered list and also write a log line; json() derives
 * its counts from that list. The mutex covers the lists and facts but is released before logging.
 */
#include "provider_registry.h"

#include "core_log.h"

#include <map>

namespace localcore {

namespace {

constexpr std::string_view kTarget = "localcore::providers";

std::string textOf(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null becomes empty text here.
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

ProviderRegistry& ProviderRegistry::instance()
{
    static auto* registry = new ProviderRegistry;
    return *registry;
}

void ProviderRegistry::record(CoreLog& log, std::string_view name, const void* object)
{
    {
        std::lock_guard lock(m_mutex);
        // Name and object are appended under one lock, so registrations from several threads
        // cannot mix their pairs.
        m_order.emplace_back(name);
        m_objects.push_back(object);
    }
    log.write(kTarget, CoreLog::Info,
              std::string("provider registered: ") + std::string(name) + (object == nullptr ? " (none)" : ""));
}

void ProviderRegistry::recordDeviceFacts(CoreLog& log, const char* device, const char* generation,
                                         const char* locale, const char* platform)
{
    std::array<std::string, 4> facts{textOf(device), textOf(generation), textOf(locale), textOf(platform)};
    JsonValue list = JsonValue::array();
    for (const std::string& fact : facts)
        list.push(fact);
    {
        std::lock_guard lock(m_mutex);
        m_order.emplace_back("device_info");
        // Device facts bring no object; the null entry keeps both lists growing together.
        m_objects.push_back(nullptr);
        // A second call replaces the facts, while the list of registrations shows both calls.
        m_deviceFacts = std::move(facts);
    }
    log.write(kTarget, CoreLog::Info, "provider registered: device_info " + list.serialize());
}

JsonValue ProviderRegistry::json() const
{
    std::lock_guard lock(m_mutex);
    JsonValue order = JsonValue::array();
    std::map<std::string, int64_t> counts;
    for (const std::string& name : m_order) {
        order.push(name);
        // A new name starts at 0, so registrations a, b, a give the counts a: 2 and b: 1.
        ++counts[name];
    }
    JsonValue countsJson = JsonValue::object();
    for (const auto& [name, count] : counts)
        countsJson.set(name, count);
    // Stays null until facts are recorded, which differs from four empty texts.
    JsonValue facts(nullptr);
    if (m_deviceFacts) {
        facts = JsonValue::array();
        for (const std::string& fact : *m_deviceFacts)
            facts.push(fact);
    }
    JsonValue answer = JsonValue::object();
    answer.set("registrations", std::move(order));
    answer.set("counts", std::move(countsJson));
    answer.set("deviceInfo", std::move(facts));
    return answer;
}

void ProviderRegistry::clear()
{
    std::lock_guard lock(m_mutex);
    // json() then gives empty registrations and counts; m_objects keeps its entries.
    m_order.clear();
    m_deviceFacts.reset();
}

} // namespace localcore
