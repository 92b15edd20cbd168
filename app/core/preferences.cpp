/*
 * Moves preference values between the session's settings store and the fields that views observe.
 * A row number or key name becomes a SettingKey through m_keys, which runs parallel to the name
 * table; reads turn the stored variant into a QVariant by kind, and writes do the reverse. Both
 * need a held store and keys made by a load, and throw StateError without them. The store
 * functions are coroutines, so such an error reaches whoever awaits the task. The value setters
 * work apart from the store: they change a field and signal the change.
 */
#include "app/core/preferences.h"

#include "api/async/detached_task.h"
#include "api/errors/state_error.h"
#include "api/errors/type_mismatch_error.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/log_service.h"
#include "app/core/preferences_rows.h"

#include <QCoreApplication>
#include <QStandardPaths>

// Construction, the store access every part uses and the observable values.
// The load and the call routing are in preferences_load.cpp, the setters
// that store in preferences_setters.cpp.

namespace mervanta {

using namespace theme_rows;

namespace {

// Gives the kind's name for the mismatch message in valueOfKind. The names are those of the value
// types, so decimal reads as "double".
QString kindName(SettingKind kind)
{
    switch (kind) {
    case SettingKind::string: return QStringLiteral("string");
    case SettingKind::integer: return QStringLiteral("int");
    case SettingKind::boolean: return QStringLiteral("boolean");
    case SettingKind::decimal: return QStringLiteral("double");
    case SettingKind::list: return QStringLiteral("list");
    }
    // Reached only by a number outside the enumeration, since each case returns.
    return {};
}

// The application value of a store value of the given kind.
QVariant valueOfKind(const SettingValue& value, SettingKind kind)
{
    // Tested before the kind, so a stored null gives an invalid QVariant for every kind instead of
    // a mismatch error. Callers that cannot accept a missing value go through readRequired.
    if (std::holds_alternative<SettingValue::Null>(value.value))
        return {};
    switch (kind) {
    case SettingKind::string:
        if (const auto* text = std::get_if<SettingValue::String>(&value.value))
            return text->value;
        break;
    case SettingKind::integer:
        if (const auto* number = std::get_if<SettingValue::Integer>(&value.value))
            return qlonglong(number->value);
        break;
    case SettingKind::boolean:
        if (const auto* flag = std::get_if<SettingValue::Boolean>(&value.value))
            return flag->value;
        break;
    // A decimal is kept in the store as text, so this case expects a String and parses it: the
    // text "1.5" comes back as the double 1.5. It must stay the counterpart of the decimal case in
    // settingValueOf.
    case SettingKind::decimal:
        if (const auto* text = std::get_if<SettingValue::String>(&value.value)) {
            const std::optional<double> number = SettingKindExtension::parseDecimal(text->value);
            if (!number)
                throw TypeMismatchError(QStringLiteral("Stored text is no decimal number: ") + text->value);
            return *number;
        }
        break;
    case SettingKind::list:
        if (const auto* texts = std::get_if<SettingValue::StringList>(&value.value))
            return QStringList(texts->value);
        break;
    }
    // Every case that finds another alternative breaks out to here, so a wrong type is an error
    // and never a silent default. The name lookup uses the variant's index, so variantNames has to
    // follow the order of the variant's alternatives.
    throw TypeMismatchError(QStringLiteral("Stored %1 value does not fit the kind %2")
                                .arg(QLatin1String(SettingValue::variantNames[value.value.index()]), kindName(kind)));
}

} // namespace

// The position in this list is the contract: row n is the entry at index n - 1, so
// "settings.ui.theme" at index 40 is row 41. Callers pass bare row numbers, so inserting, removing
// or moving a name shifts the rows after it and makes them address other settings.
const QList<const char*>& Preferences::keyNames()
{
    // Built once, on the first call. The entries are string literals, so the pointers stay valid
    // for the whole run.
    static const QList<const char*> names{
        "settings.attachments.export_confirmation",
        "settings.attachments.automatically_export_location",
        "settings.attachments.auto_download.voice_note",
        "settings.attachments.auto_download.images",
        "settings.attachments.auto_download.videos",
        "settings.attachments.auto_download.audio",
        "settings.attachments.auto_download.document",
        "settings.desktop.drag_and_drop_confirmation",
        "settings.desktop.minimize_to_system_tray",
        "settings.desktop.run_at_startup",
        "settings.spell_checker.enabled",
        "settings.spell_checker.auto_capitalize",
        "settings.spell_checker.text_replacement_entries",
        "settings.pinlock.value",
        "settings.pinlock.type",
        "settings.pinlock.kill_code",
        "settings.pinlock.incoming_calls_locked",
        "settings.pinlock.timeout",
        "settings.pinlock.clear_database_on_locked_out",
        "settings.pinlock.locked_out",
        "settings.notifications.sound.message",
        "settings.notifications.vibrate.message",
        "settings.connection.offline_mode",
        "settings.ui.secure_keyboard",
        "settings.ui.secure_keyboard_selected_language",
        "settings.ui.secure_keyboard_allowed_languages",
        "settings.ui.disable_screenshot",
        "settings.auto_update.auto_check",
        "settings.auto_update.auto_check_on_boot",
        "settings.troubleshooting.crash_reporting",
        "settings.advanced_settings.low_bandwidth_mode",
        "settings.advanced_settings.compact_sip",
        "settings.advanced_settings.call_timeout",
        "settings.advanced_settings.srtp_port_min",
        "settings.advanced_settings.srtp_port_max",
        "settings.advanced_settings.audio_api",
        "settings.advanced_settings.telecom_framework",
        "settings.internal.battery_optimization_shown",
        "settings.advanced_settings.call_routing.stun_servers",
        "settings.advanced_settings.call_routing.turn_server",
        "settings.ui.theme",
        "settings.ui.text_size",
        "settings.ui.is_messaging_text_box_expanded",
        "settings.email.show_folder_list",
        "settings.email.signature",
        "settings.email.auto_add_signature",
        "settings.email.default_font",
        "settings.email.default_text_size",
        "settings.email.bullet_style",
        "settings.email.numbering_style",
        "settings.email.group_emails_by_thread",
        "settings.email.show_formatting",
        "settings.email.folder_list_width",
        "settings.email.selected_folder_list_width",
        "settings.email.compose_window_width",
        "settings.email.compose_window_height",
        "settings.email.compose_window_maximized",
        "settings.email.show_cc",
        "settings.email.show_bcc",
    };
    return names;
}

Preferences::Preferences(QObject* parent)
    : QObject(parent)
{
}

Preferences::~Preferences() = default;

// Replaces the whole set: a function left empty in the argument is empty afterwards, even when an
// earlier call had supplied it.
void Preferences::setIntegrations(Integrations integrations)
{
    m_integrations = std::move(integrations);
}

// Picks the folder by precedence: the one set on this object, then the environment variable, then
// the platform's generic data folder. An environment variable that is set but empty counts as
// unset. With the variable at /tmp/p and no folder set, the result is
// /tmp/p/language_preference.txt. Nothing is cached, so a later change of folder takes effect at
// the next call.
QString Preferences::languageFilePath() const
{
    QString folder = m_languageFolder;
    if (folder.isEmpty()) {
        // The application support folder is the profile folder.
        folder = qEnvironmentVariable("MERVANTA_PROFILE_DIR");
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervanta");
    }
    return folder + QLatin1Char('/') + QLatin1String(languageFileName);
}

// ---- Storage ---------------------------------------------------------------

const SettingsStorage& Preferences::storage() const
{
    if (!m_storage)
        throw StateError(QStringLiteral("No session is open"));
    return *m_storage;
}

// Rows count from 1 and the list from 0, so row 1 is m_keys.at(0) and row 59 is m_keys.at(58). The
// range check also covers the time before a load, when m_keys is empty and every row is refused.
SettingKey Preferences::keyOf(int row) const
{
    if (row < 1 || row > m_keys.size())
        throw StateError(QStringLiteral("The preferences have not been loaded"));
    return m_keys.at(row - 1);
}

std::optional<SettingKey> Preferences::settingKey(const QString& name) const
{
    // Comparing a const char* entry with a QByteArray compares the characters, not the addresses,
    // so a name built at run time is found too.
    const qsizetype index = keyNames().indexOf(name.toLatin1());
    // The second test matters while m_keys is shorter than the name table, as before the first
    // load: a known name then gives none instead of an access past the end.
    if (index < 0 || index >= m_keys.size())
        return std::nullopt;
    return m_keys.at(index);
}

// The inverse of valueOfKind. Only text and integer can express "no value"; an invalid QVariant
// becomes false as a boolean, the text of 0.0 as a decimal and an empty list as a list. A valid
// QVariant holding an empty QString is stored as empty text, not as null.
SettingValue Preferences::settingValueOf(const QVariant& value, SettingKind kind)
{
    switch (kind) {
    case SettingKind::string:
        return value.isValid() ? SettingValue::string(value.toString()) : SettingValue::null_();
    case SettingKind::integer:
        return value.isValid() ? SettingValue::integer(value.toLongLong()) : SettingValue::null_();
    case SettingKind::boolean: return SettingValue::boolean(value.toBool());
    case SettingKind::decimal: return SettingValue::string(SettingKindExtension::decimalText(value.toDouble()));
    case SettingKind::list: return SettingValue::stringList(value.toStringList());
    }
    return SettingValue::null_();
}

QCoro::Task<QVariant> Preferences::getKeyValue(SettingKey key, SettingKind kind)
{
    // The copy lives in the coroutine frame, so the handle remains usable if m_storage is reset
    // while the read is suspended.
    const SettingsStorage settings = storage();
    Stream<ReadSettingValue> stream = SettingsStorageCalls::read(settings, key);
    QCoro::Task<ReadSettingValue> first = stream.first();
    // One read needs one item, so the first one the stream delivers is the answer and the rest of
    // the stream is not followed.
    const ReadSettingValue item = co_await first;
    co_return valueOfKind(item.settingValue(), kind);
}

QCoro::Task<void> Preferences::saveToSecureStorage(SettingKey key, QVariant value, SettingKind kind)
{
    const std::optional<StoreSettingOperation> operation = key.withValue(settingValueOf(value, kind));
    co_await writeOne(operation);
}

// An empty operation is what withValue gives for a value the key does not take; the task then
// completes normally, so the caller gets no sign that nothing was written.
QCoro::Task<void> Preferences::writeOne(std::optional<StoreSettingOperation> operation)
{
    if (!operation)
        co_return;
    const SettingsStorage settings = storage();
    const QList<StoreSettingOperation> operations{*operation};
    // The write is given as a stream too, and its first Done is the store's confirmation. Without
    // awaiting it, the setters would finish before the value was taken.
    Stream<Done> stream = SettingsStorageCalls::write(settings, operations);
    QCoro::Task<Done> first = stream.first();
    co_await first;
}

QCoro::Task<void> Preferences::saveToSecureStorage(QString keyName, QVariant value, SettingKind kind)
{
    const std::optional<SettingKey> key = settingKey(keyName);
    // Before the first load this also fails for names that are in the table, because no key has
    // been made for them yet.
    if (!key)
        throw StateError(QStringLiteral("No preference key ") + keyName);
    co_await saveToSecureStorage(*key, value, kind);
}

QCoro::Task<QVariant> Preferences::read(int row, SettingKind kind)
{
    const SettingKey key = keyOf(row);
    const QVariant value = co_await getKeyValue(key, kind);
    co_return value;
}

// Reads the store itself instead of using getKeyValue, which returns the value alone and drops the
// item's isDefault mark. That mark tells a value the user chose from the store's own default.
QCoro::Task<Preferences::RowValue> Preferences::readRow(int row, SettingKind kind)
{
    const SettingsStorage settings = storage();
    Stream<ReadSettingValue> stream = SettingsStorageCalls::read(settings, keyOf(row));
    QCoro::Task<ReadSettingValue> first = stream.first();
    const ReadSettingValue item = co_await first;
    co_return RowValue{valueOfKind(item.settingValue(), kind), item.isDefault()};
}

QCoro::Task<QVariant> Preferences::readRequired(int row, SettingKind kind)
{
    const QVariant value = co_await read(row, kind);
    // An invalid QVariant means a stored null. Indexing the names by row - 1 is in range here,
    // because read() has already thrown for a row that has no key.
    if (!value.isValid())
        throw StateError(QStringLiteral("The settings store has no value for ") + QLatin1String(keyNames().at(row - 1)));
    co_return value;
}

QCoro::Task<void> Preferences::store(int row, QVariant value, SettingKind kind)
{
    const SettingKey key = keyOf(row);
    co_await saveToSecureStorage(key, value, kind);
}

// For setters that must return at once. The caller gets neither the completion nor an error: a
// missing store fails inside the task, not at this call.
void Preferences::storeDetached(int row, QVariant value, SettingKind kind)
{
    DetachedTask::start(store(row, std::move(value), kind));
}

void Preferences::logChange(const QString& setting, const QVariant& newValue,
                             const std::optional<QVariant>& oldValue) const
{
    OrderedJsonMap details{{QStringLiteral("setting"), setting}};
    // The test is for the optional, not for the QVariant in it: without an old value the entry is
    // left out, while an invalid QVariant passed as the old value still gets its entry.
    if (oldValue)
        details.insert(QStringLiteral("oldValue"), *oldValue);
    details.insert(QStringLiteral("newValue"), newValue);
    LogService::instance().logEvent(QStringLiteral("setting_changed"), LogCategory::settings, std::nullopt, details);
}

// ---- Observable values -----------------------------------------------------------

namespace {
// The shared body of the value setters. An equal value returns early without a signal, which keeps
// bindings from re-evaluating and stops a view that writes back what it was just told from
// looping. The field is set before the signal, so a slot that calls the getter sees the new value.
template <typename T, typename Signal>
void assign(Preferences* owner, T& member, T value, Signal signal)
{
    if (member == value)
        return;
    member = std::move(value);
    emit(owner->*signal)();
}
} // namespace

// These setters change the held value and signal it; none of them logs or stores, so a caller that
// wants the value kept has to store it as well.
void Preferences::setMinimizeToTrayValue(bool on) { assign(this, m_minimizeToTray, on, &Preferences::minimizeToTrayChanged); }
void Preferences::setLaunchAtStartupValue(const QString& text) { assign(this, m_launchAtStartup, text, &Preferences::launchAtStartupChanged); }
void Preferences::setSpellCheckValue(bool on) { assign(this, m_spellCheck, on, &Preferences::spellCheckChanged); }
void Preferences::setAutoCapitalizeValue(bool on) { assign(this, m_autoCapitalize, on, &Preferences::autoCapitalizeChanged); }
void Preferences::setTextReplacementsValue(TextReplacementTable table) { assign(this, m_textReplacements, std::move(table), &Preferences::textReplacementsChanged); }
void Preferences::setAutoUpdateAutoCheckValue(bool on) { assign(this, m_autoUpdateAutoCheck, on, &Preferences::autoUpdateAutoCheckChanged); }
void Preferences::setAutoUpdateAutoCheckOnBootValue(bool on) { assign(this, m_autoUpdateAutoCheckOnBoot, on, &Preferences::autoUpdateAutoCheckOnBootChanged); }
void Preferences::setCrashReportingValue(bool on) { assign(this, m_crashReporting, on, &Preferences::crashReportingChanged); }
void Preferences::setCallTimeoutValue(int ms) { assign(this, m_callTimeout, ms, &Preferences::callTimeoutChanged); }
void Preferences::setSrtpPortMinValue(int port) { assign(this, m_srtpPortMin, port, &Preferences::srtpPortMinChanged); }
void Preferences::setSrtpPortMaxValue(int port) { assign(this, m_srtpPortMax, port, &Preferences::srtpPortMaxChanged); }
void Preferences::setAudioApiValue(AudioApi api) { assign(this, m_audioApi, api, &Preferences::audioApiChanged); }
// No list and an empty list are different values here, so going from one to the other signals a
// change.
void Preferences::setStunListValue(std::optional<QStringList> list) { assign(this, m_stunList, std::move(list), &Preferences::stunListChanged); }
void Preferences::setTurnListValue(std::optional<QStringList> list) { assign(this, m_turnList, std::move(list), &Preferences::turnListChanged); }
void Preferences::setThemeModeValue(ThemeMode mode) { assign(this, m_themeMode, mode, &Preferences::themeModeChanged); }
// The comparison is exact: setting 1.0 over 1.0 is silent, while any difference, however small,
// signals.
void Preferences::setTextScaleValue(double scale) { assign(this, m_textScale, scale, &Preferences::textScaleChanged); }
void Preferences::setLanguageValue(AppLanguagePreference language) { assign(this, m_language, language, &Preferences::languageChanged); }
void Preferences::setIsMessagingTextBoxExpandedValue(bool on) { assign(this, m_isMessagingTextBoxExpanded, on, &Preferences::isMessagingTextBoxExpandedChanged); }
void Preferences::setEmailFontValue(std::optional<QString> font) { assign(this, m_emailFont, std::move(font), &Preferences::emailFontChanged); }
void Preferences::setEmailTextSizeValue(int size) { assign(this, m_emailTextSize, size, &Preferences::emailTextSizeChanged); }
void Preferences::setEmailTextBulletStyleValue(EmailBulletStyle style) { assign(this, m_emailTextBulletStyle, style, &Preferences::emailTextBulletStyleChanged); }
void Preferences::setEmailNumberingStyleValue(EmailNumberingStyle style) { assign(this, m_emailNumberingStyle, style, &Preferences::emailNumberingStyleChanged); }
void Preferences::setEmailGroupByThreadValue(bool on) { assign(this, m_emailGroupByThread, on, &Preferences::emailGroupByThreadChanged); }

QVariant Preferences::stunListVariant() const
{
    // Keeps the two cases apart for QML: no list arrives as undefined, an empty list as a list of
    // length 0.
    return m_stunList ? QVariant(*m_stunList) : QVariant();
}

QVariant Preferences::turnListVariant() const
{
    return m_turnList ? QVariant(*m_turnList) : QVariant();
}

QVariant Preferences::emailFontVariant() const
{
    return optionalText(m_emailFont);
}

void Preferences::resetForTest()
{
    // The live subscriptions end before the store and keys are dropped. After the next two lines
    // storage() and keyOf() throw until another load.
    cancelSubscriptions();
    m_storage.reset();
    m_keys.clear();
    // Going through the value setters signals each value that really changes, so views bound to
    // this object follow the reset.
    setMinimizeToTrayValue(true);
    setLaunchAtStartupValue(QStringLiteral("system_tray"));
    setSpellCheckValue(true);
    setAutoCapitalizeValue(true);
    setTextReplacementsValue({});
    setPinValue({});
    setKillCodeValue({});
    setAutoUpdateAutoCheckValue(true);
    setAutoUpdateAutoCheckOnBootValue(true);
    setCrashReportingValue(false);
    setThemeModeValue(ThemeMode::light);
    setTextScaleValue(1.0);
    setLanguageValue(AppLanguagePreference::system);
    setEmailFontValue(std::nullopt);
    setEmailTextSizeValue(16);
    setEmailTextBulletStyleValue(EmailBulletStyle::circle);
    setEmailNumberingStyleValue(EmailNumberingStyle::numberDot);
    setEmailGroupByThreadValue(true);
    // The fields from here on back no Q_PROPERTY, so they are assigned directly and no signal is
    // sent.
    m_emailShowFormatting = false;
    m_emailComposeWindowMaximized = false;
    m_emailShowCc = false;
    m_emailShowBcc = false;
    m_secureKeyboardAllowedLanguages.clear();
    m_requiredForCalls = false;
    m_lockTimeout = TimeoutOptions::immediately;
}

} // namespace mervanta

#include "moc_preferences.cpp"
