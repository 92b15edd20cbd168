#include "setting_catalog.h"

#include <array>
#include <cstdlib>

namespace localcore {

namespace {

using Kind = SettingCatalog::Kind;
using Entry = SettingCatalog::Entry;
using Special = SettingCatalog::Entry::Special;

Entry text(std::string_view name, std::optional<std::string> value)
{
    return {name, Kind::Text, value ? SettingData::ofText(*value) : SettingData::null()};
}
Entry integer(std::string_view name, std::optional<int64_t> value)
{
    return {name, Kind::Integer, value ? SettingData::ofInteger(*value) : SettingData::null()};
}
Entry flag(std::string_view name, std::optional<bool> value)
{
    return {name, Kind::Flag, value ? SettingData::ofFlag(*value) : SettingData::null()};
}
Entry list(std::string_view name, Special special = Special::None)
{
    return {name, Kind::TextList, SettingData::ofList({}), special};
}

// Defaults: the application's own default where it has one; where it relies
// on the store (marked "store"), a value of this store; none (null) where
// the application keeps a value of its own.
const std::array<Entry, 60>& table()
{
    static const std::array<Entry, 60> entries = {
        flag("settings.attachments.export_confirmation", true),
        Entry{"settings.attachments.automatically_export_location", Kind::Text, SettingData::null(),
              Special::ExportFolder}, // store
        text("settings.attachments.auto_download.voice_note", "always"), // store
        text("settings.attachments.auto_download.images", "always"),     // store
        text("settings.attachments.auto_download.videos", "wifi"),       // store
        text("settings.attachments.auto_download.audio", "wifi"),        // store
        text("settings.attachments.auto_download.document", "never"),    // store
        flag("settings.desktop.drag_and_drop_confirmation", true),
        flag("settings.desktop.minimize_to_system_tray", false),
        text("settings.desktop.run_at_startup", "disabled"),
        flag("settings.spell_checker.enabled", true),
        flag("settings.spell_checker.auto_capitalize", true),
        list("settings.spell_checker.text_replacement_entries"),
        text("settings.pinlock.value", std::nullopt),
        text("settings.pinlock.type", "four_digits"), // store
        text("settings.pinlock.kill_code", std::nullopt),
        flag("settings.pinlock.incoming_calls_locked", false),       // store
        integer("settings.pinlock.timeout", 60000),                  // store
        flag("settings.pinlock.clear_database_on_locked_out", false), // store
        flag("settings.pinlock.locked_out", false),
        flag("settings.notifications.sound.message", true),
        flag("settings.notifications.vibrate.message", true),
        flag("settings.connection.offline_mode", false),
        flag("settings.ui.secure_keyboard", false),
        text("settings.ui.secure_keyboard_selected_language", std::nullopt),
        list("settings.ui.secure_keyboard_allowed_languages"),
        flag("settings.ui.disable_screenshot", false),
        flag("settings.auto_update.auto_check", true),
        flag("settings.auto_update.auto_check_on_boot", true),
        flag("settings.troubleshooting.crash_reporting", std::nullopt),
        flag("settings.advanced_settings.low_bandwidth_mode", false),
        flag("settings.advanced_settings.compact_sip", false),           // store
        integer("settings.advanced_settings.call_timeout", 60000),       // store
        integer("settings.advanced_settings.srtp_port_min", 0),
        integer("settings.advanced_settings.srtp_port_max", 0),
        integer("settings.advanced_settings.audio_api", 0),
        flag("settings.advanced_settings.telecom_framework", true),
        flag("settings.internal.battery_optimization_shown", false),
        list("settings.advanced_settings.call_routing.stun_servers", Special::StunServers), // store
        list("settings.advanced_settings.call_routing.turn_server", Special::TurnServers),  // store
        text("settings.ui.theme", "light"),
        text("settings.ui.text_size", "1.0"),
        flag("settings.ui.is_messaging_text_box_expanded", false),
        flag("settings.email.show_folder_list", true), // store
        text("settings.email.signature", std::nullopt),
        flag("settings.email.auto_add_signature", true), // store
        text("settings.email.default_font", std::nullopt),
        integer("settings.email.default_text_size", 16), // store
        text("settings.email.bullet_style", "circle"),
        text("settings.email.numbering_style", "number-dot"),
        flag("settings.email.group_emails_by_thread", true),
        flag("settings.email.show_formatting", false),
        integer("settings.email.folder_list_width", std::nullopt),
        integer("settings.email.selected_folder_list_width", std::nullopt),
        integer("settings.email.compose_window_width", std::nullopt),
        integer("settings.email.compose_window_height", std::nullopt),
        flag("settings.email.compose_window_maximized", false),
        flag("settings.email.show_cc", false),
        flag("settings.email.show_bcc", false),
        // Wrong PIN entries since the last right one, kept so that restarting
        // the application gives no fresh attempts.
        integer("settings.pinlock.failed_attempts", 0),
    };
    return entries;
}

SettingData::Tag tagOf(Kind kind)
{
    switch (kind) {
    case Kind::Text: return SettingData::Tag::Text;
    case Kind::Integer: return SettingData::Tag::Integer;
    case Kind::Flag: return SettingData::Tag::Flag;
    case Kind::TextList: return SettingData::Tag::TextList;
    }
    return SettingData::Tag::Null;
}

} // namespace

std::optional<uint32_t> SettingCatalog::idOf(std::string_view name)
{
    const auto& entries = table();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name)
            return static_cast<uint32_t>(i + 1);
    }
    return std::nullopt;
}

const SettingCatalog::Entry* SettingCatalog::entry(uint32_t id)
{
    const auto& entries = table();
    return id >= 1 && id <= entries.size() ? &entries[id - 1] : nullptr;
}

SettingData SettingCatalog::defaultOf(const Entry& entry, const std::string& serviceHost)
{
    switch (entry.special) {
    case Special::None: return entry.fixedDefault;
    case Special::ExportFolder: {
        const char* home = std::getenv("HOME");
        return home && *home ? SettingData::ofText(std::string(home) + "/Downloads") : SettingData::null();
    }
    case Special::StunServers: return SettingData::ofList({"stun:" + serviceHost + ":3478"});
    case Special::TurnServers: return SettingData::ofList({"turn:" + serviceHost + ":3478"});
    }
    return entry.fixedDefault;
}

bool SettingCatalog::accepts(const Entry& entry, const SettingData& value)
{
    return value.tag == tagOf(entry.kind) || value.tag == SettingData::Tag::Null ||
           value.tag == SettingData::Tag::Reset;
}

} // namespace localcore
