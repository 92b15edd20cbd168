/*
 * Holds the fixed table of settings and answers lookups in it. A caller turns a dotted name into a
 * number with idOf(), turns that number back into its table row with entry(), and hands the row to
 * accepts() to check a value or to defaultOf() for the value to use when nothing is stored. The
 * numbers are table positions counted from 1, so the order of the rows is part of the contract
 * with whoever holds such a number. The table is constant once built, and nothing here reads or
 * writes the database.
 */
#include "setting_catalog.h"

#include <array>
#include <cstdlib>

namespace localcore {

namespace {

using Kind = SettingCatalog::Kind;
using Entry = SettingCatalog::Entry;
using Special = SettingCatalog::Entry::Special;

// An absent default becomes a null value while the kind stays Text, so the row for
// "settings.pinlock.value" starts out null yet accepts() still admits text for it and refuses an
// integer or a flag.
Entry textEntry(std::string_view name, std::optional<std::string> value)
{
    return {name, Kind::Text, value ? SettingData::ofText(*value) : SettingData::null()};
}
Entry integerEntry(std::string_view name, std::optional<int64_t> value)
{
    return {name, Kind::Integer, value ? SettingData::ofInteger(*value) : SettingData::null()};
}
Entry flagEntry(std::string_view name, std::optional<bool> value)
{
    return {name, Kind::Flag, value ? SettingData::ofFlag(*value) : SettingData::null()};
}
// The default of a list is an empty list, not null, so a reader can tell it from a setting without
// any default. For the two call-routing rows the empty list is only a filler, since defaultOf()
// builds theirs from the special marker.
Entry list(std::string_view name, Special special = Special::None)
{
    return {name, Kind::TextList, SettingData::ofList({}), special};
}

// Defaults: the application's own default where it has one; where it relies
// on the store (marked "store"), a value of this store; none (null) where
// the application keeps a value of its own.
const std::array<Entry, 60>& catalogTable()
{
    // The rows are built once, on the first call, and stay at the same address until the program
    // ends, which lets entry() hand out plain pointers. A row inserted in the middle shifts the
    // number of each row after it, so new rows belong at the end. The array size must grow with
    // them: too small does not compile, while too large leaves rows with an empty name.
    static const std::array<Entry, 60> entries = {
        flagEntry("settings.attachments.export_confirmation", true),
        Entry{"settings.attachments.automatically_export_location", Kind::Text, SettingData::null(),
              Special::ExportFolder}, // store
        textEntry("settings.attachments.auto_download.voice_note", "always"), // store
        textEntry("settings.attachments.auto_download.images", "always"),     // store
        textEntry("settings.attachments.auto_download.videos", "wifi"),       // store
        textEntry("settings.attachments.auto_download.audio", "wifi"),        // store
        textEntry("settings.attachments.auto_download.document", "never"),    // store
        flagEntry("settings.desktop.drag_and_drop_confirmation", true),
        flagEntry("settings.desktop.minimize_to_system_tray", false),
        textEntry("settings.desktop.run_at_startup", "disabled"),
        flagEntry("settings.spell_checker.enabled", true),
        flagEntry("settings.spell_checker.auto_capitalize", true),
        list("settings.spell_checker.text_replacement_entries"),
        textEntry("settings.pinlock.value", std::nullopt),
        textEntry("settings.pinlock.type", "four_digits"), // store
        textEntry("settings.pinlock.kill_code", std::nullopt),
        flagEntry("settings.pinlock.incoming_calls_locked", false),       // store
        integerEntry("settings.pinlock.timeout", 60000),                  // store
        flagEntry("settings.pinlock.clear_database_on_locked_out", false), // store
        flagEntry("settings.pinlock.locked_out", false),
        flagEntry("settings.notifications.sound.message", true),
        flagEntry("settings.notifications.vibrate.message", true),
        flagEntry("settings.connection.offline_mode", false),
        flagEntry("settings.ui.secure_keyboard", false),
        textEntry("settings.ui.secure_keyboard_selected_language", std::nullopt),
        list("settings.ui.secure_keyboard_allowed_languages"),
        flagEntry("settings.ui.disable_screenshot", false),
        flagEntry("settings.auto_update.auto_check", true),
        flagEntry("settings.auto_update.auto_check_on_boot", true),
        flagEntry("settings.troubleshooting.crash_reporting", std::nullopt),
        flagEntry("settings.advanced_settings.low_bandwidth_mode", false),
        flagEntry("settings.advanced_settings.compact_sip", false),           // store
        integerEntry("settings.advanced_settings.call_timeout", 60000),       // store
        integerEntry("settings.advanced_settings.srtp_port_min", 0),
        integerEntry("settings.advanced_settings.srtp_port_max", 0),
        integerEntry("settings.advanced_settings.audio_api", 0),
        flagEntry("settings.advanced_settings.telecom_framework", true),
        flagEntry("settings.internal.battery_optimization_shown", false),
        list("settings.advanced_settings.call_routing.stun_servers", Special::StunServers), // store
        list("settings.advanced_settings.call_routing.turn_server", Special::TurnServers),  // store
        textEntry("settings.ui.theme", "light"),
        textEntry("settings.ui.text_size", "1.0"),
        flagEntry("settings.ui.is_messaging_text_box_expanded", false),
        flagEntry("settings.email.show_folder_list", true), // store
        textEntry("settings.email.signature", std::nullopt),
        flagEntry("settings.email.auto_add_signature", true), // store
        textEntry("settings.email.default_font", std::nullopt),
        integerEntry("settings.email.default_text_size", 16), // store
        textEntry("settings.email.bullet_style", "circle"),
        textEntry("settings.email.numbering_style", "number-dot"),
        flagEntry("settings.email.group_emails_by_thread", true),
        flagEntry("settings.email.show_formatting", false),
        integerEntry("settings.email.folder_list_width", std::nullopt),
        integerEntry("settings.email.selected_folder_list_width", std::nullopt),
        integerEntry("settings.email.compose_window_width", std::nullopt),
        integerEntry("settings.email.compose_window_height", std::nullopt),
        flagEntry("settings.email.compose_window_maximized", false),
        flagEntry("settings.email.show_cc", false),
        flagEntry("settings.email.show_bcc", false),
        // Wrong PIN entries since the last right one, kept so that restarting
        // the application gives no fresh attempts.
        integerEntry("settings.pinlock.failed_attempts", 0),
    };
    return entries;
}

// Maps the kind a row declares to the tag a fitting value carries. Null and Reset have no kind of
// their own, so accepts() tests for them separately.
SettingData::Tag tagOf(Kind kind)
{
    switch (kind) {
    case Kind::Text: return SettingData::Tag::Text;
    case Kind::Integer: return SettingData::Tag::Integer;
    case Kind::Flag: return SettingData::Tag::Flag;
    case Kind::TextList: return SettingData::Tag::TextList;
    }
    // Reached only by a number outside the enum, as the switch covers the four kinds.
    return SettingData::Tag::Null;
}

} // namespace

// Compares the whole name, case included, row by row. The first row,
// "settings.attachments.export_confirmation", sits at index 0 and gives 1, and the last gives 60.
// Were a name listed twice, the earlier row would win.
std::optional<uint32_t> SettingCatalog::idOf(std::string_view name)
{
    const auto& entries = catalogTable();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name)
            return static_cast<uint32_t>(i + 1);
    }
    return std::nullopt;
}

const SettingCatalog::Entry* SettingCatalog::entry(uint32_t id)
{
    const auto& entries = catalogTable();
    // Zero is ruled out before the subtraction, which would otherwise wrap around. With 60 rows,
    // 60 yields the row at index 59, and both 0 and 61 yield null.
    return id >= 1 && id <= entries.size() ? &entries[id - 1] : nullptr;
}

// Works the special defaults out at each call, because they depend on the environment or on the
// session's server and cannot sit in the shared table.
SettingData SettingCatalog::defaultOf(const Entry& entry, const std::string& serviceHost)
{
    switch (entry.special) {
    case Special::None: return entry.fixedDefault;
    case Special::ExportFolder: {
        const char* home = std::getenv("HOME");
        // With HOME set to "/home/u" the default is "/home/u/Downloads". An unset or empty HOME
        // gives null rather than a folder at the file system's root.
        return home && *home ? SettingData::ofText(std::string(home) + "/Downloads") : SettingData::null();
    }
    // For a serviceHost of "h" the list holds the one text "stun:h:3478", and the TURN case below
    // differs only in its prefix.
    case Special::StunServers: return SettingData::ofList({"stun:" + serviceHost + ":3478"});
    case Special::TurnServers: return SettingData::ofList({"turn:" + serviceHost + ":3478"});
    }
    return entry.fixedDefault;
}

// Looks at the tag alone: a text setting takes whatever text it is given, so limits on the content
// are up to the caller. Reset passes for each key because it asks for the stored value to be
// removed.
bool SettingCatalog::accepts(const Entry& entry, const SettingData& value)
{
    return value.tag == tagOf(entry.kind) || value.tag == SettingData::Tag::Null ||
           value.tag == SettingData::Tag::Reset;
}

} // namespace localcore
