/*
 * Holds the application's preferences in memory, loads them from a settings store and writes
 * changes back. Storing a row needs loadThemeFromSecureStorage first: it keeps the store, builds
 * the keys and awaits loadRows, which reads the rows one after another and fills in defaults. A
 * row number picks the key, and values travel as a QVariant plus a SettingKind between the members
 * and the store's own value type. A typical setter changes the member, then writes the row;
 * members with a change signal go through assign. The language is kept in a file instead.
 */
#include "app/core/theme_service.h"

#include "api/async/detached_task.h"
#include "api/errors/state_error.h"
#include "api/errors/type_mismatch_error.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/log_service.h"
#include "app/core/secret_hash.h"
#include "app/utils/directory_helpers.h"
#include "app/widgets/secure_keyboard/secure_keyboard_controller.h"
#include "app/widgets/secure_keyboard/secure_keyboard_layout.h"
#include "app/windows/launch_at_login_wrapper.h"
#include "app/windows/windows_updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

namespace mervanta {

namespace {

// The rows of the preference table, numbered as the load reads them.
enum Row : int {
    // Row numbers start at 1 and must follow the order of keyNames(), where row n is the name at
    // index n - 1. kTheme is 41, for example, and names index 40, "settings.ui.theme". A new row
    // needs its name at the same place in that list, or the rows after it read each other's keys.
    kExportConfirmation = 1,
    kExportLocation,
    // The five auto-download rows must stay adjacent and in this order: loadRows loops from the
    // first to the last, and autoDownloadField turns a row into an array index by subtraction.
    kAutoDownloadVoiceNotes,
    kAutoDownloadImages,
    kAutoDownloadVideos,
    kAutoDownloadAudio,
    kAutoDownloadDocuments,
    kDragDropConfirmation,
    kMinimizeToTray,
    kRunAtStartup,
    kSpellCheck,
    kAutoCapitalize,
    kTextReplacements,
    kPinValue,
    kPinType,
    kKillCode,
    kCallsLocked,
    kLockTimeout,
    kClearDbLockedOut,
    kLockedOut,
    kMessageSound,
    kMessageVibrate,
    kOfflineMode,
    kSecureKeyboard,
    kKeyboardSelected,
    kKeyboardAllowed,
    kDisableScreenshot,
    kAutoCheck,
    kAutoCheckOnBoot,
    kCrashReporting,
    kLowBandwidth,
    kCompactSip,
    kCallTimeout,
    kSrtpPortMin,
    kSrtpPortMax,
    kAudioApi,
    kTelecomFramework,
    kBatteryOptimization,
    kStunServers,
    kTurnServer,
    kTheme,
    kTextSize,
    kTextBoxExpanded,
    kShowFolderList,
    kSignature,
    kAddSignature,
    kDefaultFont,
    kDefaultTextSize,
    kBulletStyle,
    kNumberingStyle,
    kGroupByThread,
    kShowFormatting,
    kFolderListWidth,
    kSelectedFolderListWidth,
    kComposeWidth,
    kComposeHeight,
    kComposeMaximized,
    kShowCc,
    kShowBcc,
    kRowCount = kShowBcc,
};

// Registers the program to start at login for every option but `disabled`,
// which removes the registration.
QCoro::Task<void> applyLaunchAtLogin(LaunchAtStartupOption option)
{
    LaunchAtLoginWrapper& launch = LaunchAtLoginWrapper::instance();
    if (option == LaunchAtStartupOption::disabled)
        co_await launch.disable();
    else
        co_await launch.enable();
}

// No text becomes an invalid QVariant, which settingValueOf stores as null. An empty string stays
// a valid value, so the two remain distinct in the store.
QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

// Widened to qlonglong because the store's integers are handled as long long; intOf narrows them
// again on load.
QVariant optionalInt(const std::optional<int>& number)
{
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

// The inverse of optionalText: an invalid QVariant, which is how valueOfKind reports a stored
// null, becomes an absent value and not an empty string.
std::optional<QString> textOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<int> intOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return int(value.toLongLong());
}

std::optional<QStringList> listOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toStringList();
}

// Supplies the wanted kind for the error text of valueOfKind. The words are not the enumerator
// names: integer gives "int" and decimal gives "double".
QString kindName(SettingKind kind)
{
    switch (kind) {
    case SettingKind::string: return QStringLiteral("string");
    case SettingKind::integer: return QStringLiteral("int");
    case SettingKind::boolean: return QStringLiteral("boolean");
    case SettingKind::decimal: return QStringLiteral("double");
    case SettingKind::list: return QStringLiteral("list");
    }
    return {};
}

// The application value of a store value of the given kind.
QVariant valueOfKind(const SettingValue& value, SettingKind kind)
{
    // Null fits every kind and comes out as an invalid QVariant, so callers test isValid() to
    // choose a default. A value of another type is an error instead, thrown at the end of the
    // function.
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
    case SettingKind::decimal:
        // Decimals are kept in the store as text, so this kind expects a String and parses it.
        // Text that does not parse throws and is not replaced by a default.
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
    // Reached when a case breaks because the variant holds another type, such as a Boolean read as
    // an integer. variantNames is indexed by the variant's index, so its order must match the
    // alternatives.
    throw TypeMismatchError(QStringLiteral("Stored %1 value does not fit the kind %2")
                                .arg(QLatin1String(SettingValue::variantNames[value.value.index()]), kindName(kind)));
}

} // namespace

const QList<const char*>& ThemeService::keyNames()
{
    // The order is the meaning of the row numbers: the load builds m_keys from this list and keyOf
    // indexes that with row - 1. The list has 59 names, as many as kRowCount.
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

ThemeService::ThemeService(QObject* parent)
    : QObject(parent)
    , m_integrations{&applyLaunchAtLogin,
                     [this] {
                         // The updater is built at each call and reads the on-boot flag through
                         // the inner lambda, so it sees the member's value at that time. Callers
                         // must therefore set the flag before they call this.
                         WindowsUpdater updater(WindowsUpdater::platformEnvironment(
                             QCoreApplication::applicationVersion(), [this] { return m_autoUpdateAutoCheckOnBoot; }));
                         updater.updateRegistry();
                     },
                     &ensureDirectoryExists}
{
}

ThemeService::~ThemeService() = default;

// Replaces all the integrations at once. An empty function is allowed, since each place that calls
// one tests it first and skips the step.
void ThemeService::setIntegrations(Integrations integrations)
{
    m_integrations = std::move(integrations);
}

QString ThemeService::languageFilePath() const
{
    // A folder set on the service wins over the environment variable, which wins over the
    // platform's data folder. An empty string counts as not set at both steps.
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

const SettingsStorage& ThemeService::storage() const
{
    if (!m_storage)
        throw StateError(QStringLiteral("No session is open"));
    return *m_storage;
}

SettingKey ThemeService::keyOf(int row) const
{
    // m_keys is empty until the first load, so every row is refused then. Afterwards row 1 gives
    // index 0 and row 59 gives index 58.
    if (row < 1 || row > m_keys.size())
        throw StateError(QStringLiteral("The preferences have not been loaded"));
    return m_keys.at(row - 1);
}

std::optional<SettingKey> ThemeService::settingKey(const QString& name) const
{
    // toLatin1() yields a QByteArray, so the search compares characters. Searching with a plain
    // const char* would compare addresses and miss an equal name held elsewhere.
    const qsizetype index = keyNames().indexOf(name.toLatin1());
    // Before a load the name can be known while its key does not exist yet. That gives no key
    // here, where keyOf would throw.
    if (index < 0 || index >= m_keys.size())
        return std::nullopt;
    return m_keys.at(index);
}

SettingValue ThemeService::settingValueOf(const QVariant& value, SettingKind kind)
{
    // An invalid QVariant becomes null for strings and integers only. For the other kinds the
    // QVariant conversion decides: a boolean is stored as false, a decimal as the text of 0 and a
    // list as an empty list.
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

QCoro::Task<QVariant> ThemeService::getKeyValue(SettingKey key, SettingKind kind)
{
    // A copy in the coroutine frame, so a teardown or a new load during the await cannot take the
    // store away from this read.
    const SettingsStorage settings = storage();
    Stream<ReadSettingValue> stream = SettingsStorageCalls::read(settings, key);
    // The stream and the task are named locals so that both live in the frame until the first item
    // has arrived. Later items of the stream are not used here.
    QCoro::Task<ReadSettingValue> first = stream.first();
    const ReadSettingValue item = co_await first;
    co_return valueOfKind(item.settingValue(), kind);
}

QCoro::Task<void> ThemeService::saveToSecureStorage(SettingKey key, QVariant value, SettingKind kind)
{
    const SettingsStorage settings = storage();
    const SettingValue stored = settingValueOf(value, kind);
    // A key that gives no operation for this value ends the save without a write and without an
    // error, so the member and the store can then differ.
    const std::optional<StoreSettingOperation> operation = key.withValue(stored);
    if (!operation)
        co_return;
    const QList<StoreSettingOperation> operations{*operation};
    Stream<Done> stream = SettingsStorageCalls::write(settings, operations);
    // Waiting for the first Done makes the caller's co_await last until the store has answered the
    // write.
    QCoro::Task<Done> first = stream.first();
    co_await first;
}

// The form for callers that know a key by its text. An unknown name and a call before the first
// load both end in the StateError, because settingKey gives no key in either case.
QCoro::Task<void> ThemeService::saveToSecureStorage(QString keyName, QVariant value, SettingKind kind)
{
    const std::optional<SettingKey> key = settingKey(keyName);
    if (!key)
        throw StateError(QStringLiteral("No preference key ") + keyName);
    co_await saveToSecureStorage(*key, value, kind);
}

// Joins the row number to the key lookup. The result is invalid when the store holds null, and a
// value of the wrong type throws.
QCoro::Task<QVariant> ThemeService::read(int row, SettingKind kind)
{
    const SettingKey key = keyOf(row);
    const QVariant value = co_await getKeyValue(key, kind);
    co_return value;
}

// For rows that have no default here. The exception names the key, and in loadRows it ends the
// load at that row, with the later members left as they were.
QCoro::Task<QVariant> ThemeService::readRequired(int row, SettingKind kind)
{
    const QVariant value = co_await read(row, kind);
    if (!value.isValid())
        throw StateError(QStringLiteral("The settings store has no value for ") + QLatin1String(keyNames().at(row - 1)));
    co_return value;
}

QCoro::Task<void> ThemeService::store(int row, QVariant value, SettingKind kind)
{
    const SettingKey key = keyOf(row);
    co_await saveToSecureStorage(key, value, kind);
}

// For setters that are not coroutines, such as setTheme. The caller gets no task, so it cannot
// learn when the write ends or whether it worked.
void ThemeService::storeDetached(int row, QVariant value, SettingKind kind)
{
    DetachedTask::start(store(row, std::move(value), kind));
}

void ThemeService::logChange(const QString& setting, const QVariant& newValue,
                             const std::optional<QVariant>& oldValue) const
{
    // The old value goes in before the new one. An absent oldValue leaves the entry out, while an
    // invalid QVariant inside the optional still writes the entry, to say that nothing was set
    // before.
    OrderedJsonMap details{{QStringLiteral("setting"), setting}};
    if (oldValue)
        details.insert(QStringLiteral("oldValue"), *oldValue);
    details.insert(QStringLiteral("newValue"), newValue);
    LogService::instance().logEvent(QStringLiteral("setting_changed"), LogCategory::settings, std::nullopt, details);
}

// ---- Load --------------------------------------------------------------------

QCoro::Task<void> ThemeService::loadThemeFromSecureStorage(SettingsStorage storage)
{
    // The old subscriptions go first, so that a list from the previous store cannot arrive after
    // the new store is in place.
    cancelSubscriptions();
    m_storage = storage;
    QList<SettingKey> keys;
    keys.reserve(keyNames().size());
    for (const char* name : keyNames())
        keys.append(SettingKey::create(QLatin1String(name)));
    m_keys = keys;
    // The store and the keys must both be set by now, because read() takes the key from m_keys and
    // the store from m_storage.
    co_await loadRows();
}

// Reads the rows strictly one after another, so members change step by step and signals can fire
// while later rows still hold their old values. Optional rows choose a default when the store has
// null; required rows throw instead.
QCoro::Task<void> ThemeService::loadRows()
{
    using K = SettingKind;

    const QVariant exportConfirmation = co_await read(kExportConfirmation, K::boolean);
    m_exportAttachmentConfirmationRequired = exportConfirmation.isValid() ? exportConfirmation.toBool() : true;
    const QVariant exportLocation = co_await readRequired(kExportLocation, K::string);
    m_exportLocation = exportLocation.toString();
    // Started without waiting, so a slow folder does not hold up the rest of the load.
    if (m_integrations.ensureDirectoryExists)
        DetachedTask::start(m_integrations.ensureDirectoryExists(*m_exportLocation));

    // Rows 3 to 7. The member is picked by the same row number that picked the key, so one loop
    // serves all five media kinds.
    for (int row = kAutoDownloadVoiceNotes; row <= kAutoDownloadDocuments; ++row) {
        const QVariant text = co_await readRequired(row, K::string);
        autoDownloadField(row) = AutoDownloadSettingsExtension::fromStored(text.toString());
    }

    const QVariant dragDrop = co_await read(kDragDropConfirmation, K::boolean);
    m_dragDropConfirmation = dragDrop.isValid() ? dragDrop.toBool() : true;
    const QVariant toTray = co_await read(kMinimizeToTray, K::boolean);
    setMinimizeToTrayValue(toTray.isValid() ? toTray.toBool() : false);
    const QVariant runAtStartup = co_await read(kRunAtStartup, K::string);
    // The launch option is held as its stored text. The load changes the text alone and does not
    // touch the login registration, which only setLaunchAtStartup applies.
    setLaunchAtStartupText(runAtStartup.isValid() ? runAtStartup.toString() : QStringLiteral("disabled"));
    const QVariant spellCheck = co_await read(kSpellCheck, K::boolean);
    setSpellCheck(spellCheck.isValid() ? spellCheck.toBool() : true);
    const QVariant autoCapitalize = co_await read(kAutoCapitalize, K::boolean);
    setAutoCapitalize(autoCapitalize.isValid() ? autoCapitalize.toBool() : true);
    const QVariant replacements = co_await read(kTextReplacements, K::list);
    setTextReplacementsValue(TextReplacement::fromEntries(listOf(replacements)));

    const QVariant pinValue = co_await read(kPinValue, K::string);
    // With nothing stored, the form already in memory goes on through the upgrade instead of being
    // cleared.
    const QString pinStored = pinValue.isValid() ? pinValue.toString() : m_pin;
    // The upgrade comes before setPin, so listeners of pinChanged see the form that upgradeSecret
    // returned and not the raw stored text.
    const QString pin = co_await upgradeSecret(kPinValue, pinStored);
    setPin(pin);
    const QVariant pinType = co_await readRequired(kPinType, K::string);
    m_pinLockType = PinLockTypeExtension::fromStored(pinType.toString());
    const QVariant killValue = co_await read(kKillCode, K::string);
    const QString killStored = killValue.isValid() ? killValue.toString() : m_killCode;
    // The kill code takes the same path as the PIN, with its own row, so the two are upgraded
    // independently.
    const QString killCode = co_await upgradeSecret(kKillCode, killStored);
    setKillCode(killCode);
    const QVariant callsLocked = co_await readRequired(kCallsLocked, K::boolean);
    m_requiredForCalls = callsLocked.toBool();
    const QVariant timeout = co_await readRequired(kLockTimeout, K::integer);
    m_lockTimeout = TimeoutOptionsExtension::fromInt(timeout.toLongLong());
    const QVariant clearDb = co_await readRequired(kClearDbLockedOut, K::boolean);
    m_clearDBLockout = clearDb.toBool();
    const QVariant lockedOut = co_await read(kLockedOut, K::boolean);
    m_lockedOut = lockedOut.isValid() ? lockedOut.toBool() : false;

    const QVariant sound = co_await read(kMessageSound, K::boolean);
    m_enableMessageNotifications = sound.isValid() ? sound.toBool() : true;
    // The value is not kept, but the row is still checked: a stored value that is no boolean
    // throws and ends the load here.
    co_await read(kMessageVibrate, K::boolean);
    const QVariant offline = co_await read(kOfflineMode, K::boolean);
    m_connectionOfflineMode = offline.isValid() ? offline.toBool() : false;
    const QVariant keyboard = co_await read(kSecureKeyboard, K::boolean);
    m_secureKeyboard = keyboard.isValid() ? keyboard.toBool() : false;
    const QVariant selected = co_await read(kKeyboardSelected, K::string);
    m_secureKeyboardSelectedLanguage = textOf(selected);
    const QVariant allowed = co_await read(kKeyboardAllowed, K::list);
    m_secureKeyboardAllowedLanguages = allowed.isValid() ? allowed.toStringList() : QStringList();
    // Must follow both reads above, since the selected and the allowed languages are handed over
    // together.
    pushKeyboardLanguages();
    co_await read(kDisableScreenshot, K::boolean);

    const QVariant autoCheck = co_await read(kAutoCheck, K::boolean);
    setAutoUpdateAutoCheckValue(autoCheck.isValid() ? autoCheck.toBool() : true);
    const QVariant autoCheckOnBoot = co_await read(kAutoCheckOnBoot, K::boolean);
    setAutoUpdateCheckOnBoot(autoCheckOnBoot.isValid() ? autoCheckOnBoot.toBool() : true);
    const QVariant crashReporting = co_await read(kCrashReporting, K::boolean);
    // No default here: with nothing stored the flag keeps the value it already had, unlike the two
    // update flags above.
    if (crashReporting.isValid())
        setCrashReporting(crashReporting.toBool());
    const QVariant lowBandwidth = co_await read(kLowBandwidth, K::boolean);
    m_lowBandwidthMode = lowBandwidth.isValid() ? lowBandwidth.toBool() : false;
    // Nothing is kept from this row either, yet it is required, so a store without a value for it
    // fails the load at this point.
    co_await readRequired(kCompactSip, K::boolean);

    const QVariant callTimeout = co_await readRequired(kCallTimeout, K::integer);
    setCallTimeout(int(callTimeout.toLongLong()));
    const QVariant portMin = co_await read(kSrtpPortMin, K::integer);
    // An absent port is held as 0, so 0 in memory can mean that no port was stored.
    setSrtpPortMin(portMin.isValid() ? int(portMin.toLongLong()) : 0);
    const QVariant portMax = co_await read(kSrtpPortMax, K::integer);
    setSrtpPortMax(portMax.isValid() ? int(portMax.toLongLong()) : 0);
    const QVariant audioApi = co_await read(kAudioApi, K::integer);
    // The absent case is passed on as nullopt, which leaves the choice of the default to
    // fromStored.
    setAudioApi(AudioApiExtension::fromStored(audioApi.isValid() ? std::optional<long long>(audioApi.toLongLong())
                                                                 : std::nullopt));
    co_await read(kTelecomFramework, K::boolean);
    co_await read(kBatteryOptimization, K::boolean);

    // Both lists are emptied first so that entries from an earlier store do not stay visible until
    // the new streams deliver.
    setStunList(std::nullopt);
    setTurnList(std::nullopt);
    // Subscribes and returns without awaiting a value, so the load can finish before the server
    // lists have arrived. Users of the lists must follow their change signals.
    followCallRouting(kStunServers);
    followCallRouting(kTurnServer);

    const QVariant theme = co_await read(kTheme, K::string);
    setThemeMode(theme.isValid() ? ThemeModeExtension::fromName(theme.toString()) : ThemeMode::light);
    const QVariant textSize = co_await read(kTextSize, K::decimal);
    setTextScale(textSize.isValid() ? textSize.toDouble() : 1.0);

    // Read from the language file and not from the store, so it has no row number.
    setLanguageValue(AppLanguagePreferenceExtension::readFile(languageFilePath()));

    const QVariant expanded = co_await read(kTextBoxExpanded, K::boolean);
    setMessagingTextBoxExpanded(expanded.isValid() ? expanded.toBool() : false);

    const QVariant showFolderList = co_await readRequired(kShowFolderList, K::boolean);
    m_emailShowFolderList = showFolderList.toBool();
    const QVariant signature = co_await read(kSignature, K::string);
    // Kept as an optional: no signature and an empty signature are different values, so no default
    // is put in.
    m_emailSignature = textOf(signature);
    const QVariant addSignature = co_await readRequired(kAddSignature, K::boolean);
    m_emailAddSignature = addSignature.toBool();
    const QVariant font = co_await read(kDefaultFont, K::string);
    setEmailFontValue(textOf(font));
    const QVariant mailTextSize = co_await readRequired(kDefaultTextSize, K::integer);
    setEmailTextSizeValue(int(mailTextSize.toLongLong()));
    const QVariant bullet = co_await read(kBulletStyle, K::string);
    setEmailTextBulletStyleValue(EmailBulletStyleExtension::fromStored(textOf(bullet)));
    const QVariant numbering = co_await read(kNumberingStyle, K::string);
    setEmailNumberingStyleValue(EmailNumberingStyleExtension::fromStored(textOf(numbering)));
    const QVariant byThread = co_await read(kGroupByThread, K::boolean);
    setEmailGroupByThreadValue(byThread.isValid() ? byThread.toBool() : true);
    const QVariant formatting = co_await read(kShowFormatting, K::boolean);
    m_emailShowFormatting = formatting.isValid() ? formatting.toBool() : false;
    const QVariant folderWidth = co_await read(kFolderListWidth, K::integer);
    // An absent width stays nullopt and is not turned into 0. The same holds for the other three
    // sizes below.
    m_emailFolderListWidth = intOf(folderWidth);
    const QVariant selectedWidth = co_await read(kSelectedFolderListWidth, K::integer);
    m_emailSelectedFolderListWidth = intOf(selectedWidth);
    const QVariant composeWidth = co_await read(kComposeWidth, K::integer);
    m_emailComposeWindowWidth = intOf(composeWidth);
    const QVariant composeHeight = co_await read(kComposeHeight, K::integer);
    m_emailComposeWindowHeight = intOf(composeHeight);
    const QVariant maximized = co_await read(kComposeMaximized, K::boolean);
    m_emailComposeWindowMaximized = maximized.isValid() ? maximized.toBool() : false;
    const QVariant showCc = co_await read(kShowCc, K::boolean);
    m_emailShowCc = showCc.isValid() ? showCc.toBool() : false;
    const QVariant showBcc = co_await read(kShowBcc, K::boolean);
    m_emailShowBcc = showBcc.isValid() ? showBcc.toBool() : false;
}

// The hash is written before it is returned. If that write throws, the caller never sets its
// member, the load ends, and the old text is still in the store for the next load to upgrade.
QCoro::Task<QString> ThemeService::upgradeSecret(int row, QString stored)
{
    // A secret that an older build kept in the clear is hashed now and the
    // hash replaces it in the store, so the existing PIN keeps working and
    // the text is gone.
    if (stored.isEmpty() || SecretHash::isHash(stored))
        co_return stored;
    const QString hashed = co_await SecretHash::upgrade(stored);
    co_await store(row, hashed, SettingKind::string);
    co_return hashed;
}

// Cancels before clearing, so no callback stays connected. With no subscriptions it does nothing,
// which lets the load, teardown and the test reset call it at any time.
void ThemeService::cancelSubscriptions()
{
    for (StreamSubscription& subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
}

// Closes the session: from here on storage() throws until the next load. m_keys is left alone, so
// settingKey still finds names, and the preference members keep their last values.
void ThemeService::teardown()
{
    cancelSubscriptions();
    SecureKeyboardController::instance().resetForOnboarding();
    m_storage.reset();
}

// Shared by the subscriptions and by resetStunTurnToDefaults. Anything that is not a string list,
// null included, clears the list; unlike valueOfKind it does not throw on another type.
void ThemeService::setCallRoutingList(int row, const SettingValue& value)
{
    std::optional<QStringList> list;
    if (const auto* texts = std::get_if<SettingValue::StringList>(&value.value))
        list = QStringList(texts->value);
    if (row == kStunServers)
        setStunList(std::move(list));
    else
        setTurnList(std::move(list));
}

void ThemeService::followCallRouting(int row)
{
    Stream<ReadSettingValue> stream = SettingsStorageCalls::read(storage(), keyOf(row));
    // The subscription's callback can run after the service is gone. The QPointer is null then and
    // the value is dropped.
    const QPointer<ThemeService> guard(this);
    m_subscriptions.push_back(stream.listen(
        [guard, row](const ReadSettingValue& item) {
            if (guard)
                guard->setCallRoutingList(row, item.settingValue());
        },
        [](std::exception_ptr) {
            // The list keeps its last value when the store's stream fails.
        }));
}

// ---- Call routing ------------------------------------------------------------

QCoro::Task<void> ThemeService::writeReset(int row)
{
    const SettingsStorage settings = storage();
    const std::optional<StoreSettingOperation> operation = keyOf(row).withValue(SettingValue::reset());
    if (!operation)
        co_return;
    const QList<StoreSettingOperation> operations{*operation};
    Stream<Done> stream = SettingsStorageCalls::write(settings, operations);
    QCoro::Task<Done> first = stream.first();
    co_await first;
}

QCoro::Task<void> ThemeService::resetStunTurnToDefaults()
{
    const SettingsStorage settings = storage();
    QList<StoreSettingOperation> operations;
    // Both resets are gathered into one list and sent in a single write, so there is one answer to
    // wait for.
    for (int row : {int(kStunServers), int(kTurnServer)}) {
        const std::optional<StoreSettingOperation> operation = keyOf(row).withValue(SettingValue::reset());
        if (operation)
            operations.append(*operation);
    }
    if (!operations.isEmpty()) {
        Stream<Done> stream = SettingsStorageCalls::write(settings, operations);
        QCoro::Task<Done> first = stream.first();
        co_await first;
    }
    const QPointer<ThemeService> guard(this);
    // The values that apply after the reset are known to the store alone, so each row is read back
    // and put into its member. This is the difference from disableCallRouting, which leaves the
    // list empty.
    for (int row : {int(kStunServers), int(kTurnServer)}) {
        Stream<ReadSettingValue> stream = SettingsStorageCalls::read(settings, keyOf(row));
        QCoro::Task<ReadSettingValue> first = stream.first();
        const ReadSettingValue item = co_await first;
        if (!guard)
            co_return;
        setCallRoutingList(row, item.settingValue());
    }
}

QCoro::Task<void> ThemeService::disableCallRouting(int row)
{
    // The write comes first: if it throws, the list in memory stays as it was. Most setters below
    // do it the other way round.
    co_await writeReset(row);
    if (row == kStunServers)
        setStunList(std::nullopt);
    else
        setTurnList(std::nullopt);
}

// Reads the list the store gives for the row and writes the same list back as an explicit value.
// With null there is nothing to write and the call ends. Neither list member is assigned here.
QCoro::Task<void> ThemeService::enableCallRouting(int row)
{
    const QVariant list = co_await read(row, SettingKind::list);
    if (!list.isValid())
        co_return;
    co_await store(row, list, SettingKind::list);
}

QCoro::Task<void> ThemeService::enableStun()
{
    co_await enableCallRouting(kStunServers);
}

QCoro::Task<void> ThemeService::disableStun()
{
    co_await disableCallRouting(kStunServers);
}

QCoro::Task<void> ThemeService::enableTurn()
{
    co_await enableCallRouting(kTurnServer);
}

QCoro::Task<void> ThemeService::disableTurn()
{
    co_await disableCallRouting(kTurnServer);
}

// ---- Setters -------------------------------------------------------------------

QCoro::Task<void> ThemeService::setExportAttachmentConfirmationRequired(bool flag)
{
    m_exportAttachmentConfirmationRequired = flag;
    co_await store(kExportConfirmation, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setExportLocation(std::optional<QString> path)
{
    // Only the new path is logged; an absent path appears as an invalid value, the same form that
    // is written to the store.
    logChange(QStringLiteral("exportLocation"), optionalText(path));
    m_exportLocation = path;
    co_await store(kExportLocation, optionalText(path), SettingKind::string);
}

AutoDownloadSettings& ThemeService::autoDownloadField(int row)
{
    AutoDownloadSettings* fields[] = {&m_autoDownloadVoiceNotes, &m_autoDownloadImages, &m_autoDownloadVideos,
                                      &m_autoDownloadAudio, &m_autoDownloadDocuments};
    // The row must be one of the five auto-download rows, as the index is not checked.
    // kAutoDownloadVideos, for example, is 5 - 3 = 2, the third pointer, so the array must keep
    // the order of the enum.
    return *fields[row - kAutoDownloadVoiceNotes];
}

// The stored text comes from name(), and loadRows reads it back with fromStored, so the two must
// agree on each value.
QCoro::Task<void> ThemeService::setAutoDownload(int row, AutoDownloadSettings value)
{
    autoDownloadField(row) = value;
    co_await store(row, AutoDownloadSettingsExtension::name(value), SettingKind::string);
}

// Not a coroutine itself: it passes on the task of setAutoDownload, as do the four setters after
// it.
QCoro::Task<void> ThemeService::setAutoDownloadVoiceNotes(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadVoiceNotes, value);
}

QCoro::Task<void> ThemeService::setAutoDownloadImages(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadImages, value);
}

QCoro::Task<void> ThemeService::setAutoDownloadVideos(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadVideos, value);
}

QCoro::Task<void> ThemeService::setAutoDownloadAudio(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadAudio, value);
}

QCoro::Task<void> ThemeService::setAutoDownloadDocuments(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadDocuments, value);
}

QCoro::Task<void> ThemeService::setDragDropConfirmation(bool flag)
{
    logChange(QStringLiteral("dragDropConfirmation"), flag);
    m_dragDropConfirmation = flag;
    co_await store(kDragDropConfirmation, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setMinimizeToTray(bool flag)
{
    logChange(QStringLiteral("minimizeToTray"), flag);
    // The signal is emitted here, before the write, so listeners react without waiting for the
    // store.
    setMinimizeToTrayValue(flag);
    co_await store(kMinimizeToTray, flag, SettingKind::boolean);
}

// The member holds the stored text, so the option is worked out at each call.
LaunchAtStartupOption ThemeService::getLaunchAtStartup() const
{
    return LaunchAtStartupOptionExtension::fromStored(m_launchAtStartup);
}

QCoro::Task<void> ThemeService::setLaunchAtStartup(LaunchAtStartupOption option)
{
    const QString text = LaunchAtStartupOptionExtension::storedForm(option);
    setLaunchAtStartupText(text);
    co_await store(kRunAtStartup, text, SettingKind::string);
    // The registration is changed after the write. If the store fails, the exception leaves the
    // login registration as it was.
    if (m_integrations.applyLaunchAtStartup)
        co_await m_integrations.applyLaunchAtStartup(option);
}

QCoro::Task<void> ThemeService::setTextReplacements(TextReplacementTable table)
{
    // An equal table ends here with no signal, no log line and no write, so callers may pass an
    // unchanged table.
    if (table == m_textReplacements)
        co_return;
    setTextReplacementsValue(table);
    // Without a store the table still changes in memory and its signal is emitted, but nothing is
    // logged or written.
    if (!hasStore())
        co_return;
    // The log gets the number of entries and not the words, which are the user's own text.
    logChange(QStringLiteral("textReplacementEntries"), int(table.size()));
    co_await store(kTextReplacements, TextReplacement::toEntries(table), SettingKind::list);
}

QCoro::Task<void> ThemeService::addTextReplacement(QString word, QString replacement, bool allowCaseOnly)
{
    // Adding depends on the spell checker being on. Editing and removing entries do not check it.
    if (!m_spellCheck)
        co_return;
    const QString key = word.toLower();
    const std::optional<QString> value = TextReplacement::stored(word, replacement, allowCaseOnly);
    // Stops when the entry is refused or when the same value is already stored under this key.
    if (!value || value == TextReplacement::valueOf(m_textReplacements, key))
        co_return;
    // Removing the key before appending keeps one entry per key. For "Teh" the key is "teh"; an
    // existing "teh" entry is dropped and the new one goes to the end of the table.
    TextReplacementTable table = TextReplacement::without(m_textReplacements, key);
    table.append({key, *value});
    co_await setTextReplacements(table);
}

QCoro::Task<void> ThemeService::editTextReplacement(QString oldWord, QString newWord, QString replacement)
{
    // Checked before anything is removed, so a refused new entry leaves the old one in place.
    const std::optional<QString> value = TextReplacement::stored(newWord, replacement, true);
    if (!value)
        co_return;
    const QString key = newWord.toLower();
    // Both the old and the new key are removed. Renaming "teh" to "hte" while "hte" already exists
    // therefore leaves a single "hte" entry, the new one. The two calls also cover the case where
    // only the replacement changed.
    TextReplacementTable table = TextReplacement::without(m_textReplacements, oldWord.toLower());
    table = TextReplacement::without(table, key);
    table.append({key, *value});
    co_await setTextReplacements(table);
}

QCoro::Task<void> ThemeService::removeTextReplacement(QString word)
{
    const QString key = word.toLower();
    // An unknown word ends here, so no new table is built for it.
    if (!TextReplacement::valueOf(m_textReplacements, key))
        co_return;
    const TextReplacementTable table = TextReplacement::without(m_textReplacements, key);
    co_await setTextReplacements(table);
}

// Goes through setTextReplacements, so clearing a table that is already empty changes and writes
// nothing.
QCoro::Task<void> ThemeService::clearTextReplacements()
{
    const TextReplacementTable empty;
    co_await setTextReplacements(empty);
}

// m_pin holds the stored form and not the PIN itself, so its own length would be the wrong answer;
// SecretHash works out the length from that form.
int ThemeService::pinLength() const
{
    return SecretHash::storedLength(m_pin);
}

int ThemeService::killCodeLength() const
{
    return SecretHash::storedLength(m_killCode);
}

// Takes the stored form, never the PIN as typed, and changes memory only. savePin does the hashing
// and the write.
void ThemeService::setPin(const QString& storedForm)
{
    if (storedForm == m_pin)
        return;
    m_pin = storedForm;
    emit pinChanged();
}

void ThemeService::setKillCode(const QString& storedForm)
{
    if (storedForm == m_killCode)
        return;
    m_killCode = storedForm;
    emit killCodeChanged();
}

QCoro::Task<void> ThemeService::savePin(QString pin)
{
    // Hashing suspends the coroutine, and the service can be destroyed meanwhile. The guard is
    // tested before any member is used again.
    const QPointer<ThemeService> guard(this);
    const QString stored = co_await SecretHash::hash(pin);
    if (!guard)
        co_return;
    // The hash is active in memory before it is written, so verifyPin accepts the new PIN while
    // the write is still running. There is no logChange call, which keeps the hash out of the
    // event log.
    setPin(stored);
    co_await store(kPinValue, stored, SettingKind::string);
}

QCoro::Task<void> ThemeService::saveKillCode(QString killCode)
{
    const QPointer<ThemeService> guard(this);
    const QString stored = co_await SecretHash::hash(killCode);
    if (!guard)
        co_return;
    // As in savePin, the new form takes effect in memory first and is then written to its own row.
    setKillCode(stored);
    co_await store(kKillCode, stored, SettingKind::string);
}

QCoro::Task<bool> ThemeService::verifyPin(QString candidate) const
{
    // A copy in the frame: the check runs against the form that was current at the call, even if
    // the PIN changes during the await. Nothing of the service is used after it, so no guard is
    // needed.
    const QString stored = m_pin;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

QCoro::Task<bool> ThemeService::verifyKillCode(QString candidate) const
{
    // Copied for the same reason as in verifyPin, so a kill code saved during the check does not
    // affect it.
    const QString stored = m_killCode;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

// Stores the flag as well as setting it, so the lock-out is read back by the next load and
// survives a restart.
QCoro::Task<void> ThemeService::setLockedOut()
{
    m_lockedOut = true;
    co_await store(kLockedOut, true, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEnableMessageNotifications(bool flag)
{
    logChange(QStringLiteral("messageNotifications"), flag);
    m_enableMessageNotifications = flag;
    // The switch for message notifications is kept in the message sound row, which loadRows reads
    // into the same member.
    co_await store(kMessageSound, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setConnectionOnline(bool online)
{
    logChange(QStringLiteral("connectionOnline"), online);
    // The store and the member hold the opposite of the argument: going online writes false to the
    // offline row. The log line keeps the sense of the argument.
    m_connectionOfflineMode = !online;
    co_await store(kOfflineMode, !online, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setSecureKeyboard(bool flag)
{
    logChange(QStringLiteral("secureKeyboard"), flag);
    m_secureKeyboard = flag;
    co_await store(kSecureKeyboard, flag, SettingKind::boolean);
}

// Sends both members together, so a setter must have updated whichever it changes before it calls
// this.
void ThemeService::pushKeyboardLanguages() const
{
    SecureKeyboardController::instance().setLanguages(m_secureKeyboardSelectedLanguage, m_secureKeyboardAllowedLanguages);
}

QCoro::Task<void> ThemeService::setSecureKeyboardSelectedLanguage(std::optional<QString> language, QString appLanguage)
{
    logChange(QStringLiteral("secureKeyboardSelectedLanguage"), optionalText(language),
              optionalText(m_secureKeyboardSelectedLanguage));
    // Asked for before pushKeyboardLanguages gives the controller the new choice; afterwards the
    // language in use until now could no longer be told.
    const QString previous = SecureKeyboardController::languageFor(appLanguage);
    m_secureKeyboardSelectedLanguage = language;
    // With no language chosen, the keyboard follows the application's language.
    const QString next = SecureKeyboardLayout::resolve(language ? *language : appLanguage);
    bool grew = false;
    // When the layout really changes, the one used until now joins the allowed languages unless it
    // is there already. With "en" in use, "fr" allowed and "de" as the new layout, the allowed
    // list becomes "fr", "en".
    if (next != previous && !m_secureKeyboardAllowedLanguages.contains(previous)) {
        QStringList allowed = m_secureKeyboardAllowedLanguages;
        allowed.append(previous);
        m_secureKeyboardAllowedLanguages = allowed;
        grew = true;
    }
    // Pushed after the allowed list may have grown, so the controller gets both changes in one
    // call.
    pushKeyboardLanguages();
    co_await store(kKeyboardSelected, optionalText(language), SettingKind::string);
    if (grew) {
        // Read from the member after the first write, so a change made to the allowed list during
        // that await is what gets stored.
        const QStringList allowed = m_secureKeyboardAllowedLanguages;
        co_await store(kKeyboardAllowed, allowed, SettingKind::list);
    }
}

QCoro::Task<void> ThemeService::setSecureKeyboardAllowedLanguages(QStringList languages)
{
    // The list is joined into one text for the log, while the store gets the list itself.
    logChange(QStringLiteral("secureKeyboardAllowedLanguages"), languages.join(QLatin1Char(',')));
    m_secureKeyboardAllowedLanguages = languages;
    pushKeyboardLanguages();
    co_await store(kKeyboardAllowed, languages, SettingKind::list);
}

QCoro::Task<void> ThemeService::setAutoUpdateAutoCheck(bool flag)
{
    logChange(QStringLiteral("autoUpdateAutoCheck"), flag);
    setAutoUpdateAutoCheckValue(flag);
    co_await store(kAutoCheck, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setAutoUpdateAutoCheckOnBoot(bool flag)
{
    logChange(QStringLiteral("autoUpdateAutoCheckOnBoot"), flag);
    setAutoUpdateCheckOnBoot(flag);
    co_await store(kAutoCheckOnBoot, flag, SettingKind::boolean);
    // Called last because the default integration reads the on-boot flag back from this service.
    // It needs the member that was set above, and a failed write skips it.
    if (m_integrations.updateUpdaterRegistry)
        m_integrations.updateUpdaterRegistry();
}

QCoro::Task<void> ThemeService::setLowBandwidthMode(bool flag)
{
    logChange(QStringLiteral("lowBandwidthMode"), flag);
    m_lowBandwidthMode = flag;
    co_await store(kLowBandwidth, flag, SettingKind::boolean);
}

void ThemeService::setTheme(ThemeMode mode)
{
    // Logged before setThemeMode, because the old value is read from the member.
    logChange(QStringLiteral("theme"), ThemeModeExtension::name(mode),
              ThemeModeExtension::name(m_themeMode));
    setThemeMode(mode);
    // The setter returns at once and the write goes on by itself; the theme in memory has already
    // changed.
    storeDetached(kTheme, ThemeModeExtension::name(mode), SettingKind::string);
}

void ThemeService::setFontSize(double scale)
{
    // Both scales are logged as text from decimalText, the same form in which settingValueOf
    // stores a decimal.
    logChange(QStringLiteral("fontSize"), SettingKindExtension::decimalText(scale),
              SettingKindExtension::decimalText(m_textScale));
    setTextScale(scale);
    storeDetached(kTextSize, scale, SettingKind::decimal);
}

void ThemeService::setLanguage(AppLanguagePreference preference)
{
    logChange(QStringLiteral("language"), AppLanguagePreferenceExtension::fileCode(preference),
              AppLanguagePreferenceExtension::fileCode(m_language));
    setLanguageValue(preference);
    // Written straight to the language file with no row or store, so the language can be changed
    // while no session is open.
    AppLanguagePreferenceExtension::writeFile(languageFilePath(), preference);
}

QCoro::Task<void> ThemeService::setIsMessagingTextBoxExpanded(bool flag)
{
    setMessagingTextBoxExpanded(flag);
    co_await store(kTextBoxExpanded, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailShowFolderList(bool flag)
{
    m_emailShowFolderList = flag;
    co_await store(kShowFolderList, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailSignature(std::optional<QString> signature)
{
    // An absent signature is stored as null and comes back from the load as absent, while an empty
    // one stays an empty text.
    m_emailSignature = signature;
    co_await store(kSignature, optionalText(signature), SettingKind::string);
}

QCoro::Task<void> ThemeService::setEmailAddSignature(bool flag)
{
    m_emailAddSignature = flag;
    co_await store(kAddSignature, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailFont(std::optional<QString> font)
{
    setEmailFontValue(font);
    co_await store(kDefaultFont, optionalText(font), SettingKind::string);
}

QCoro::Task<void> ThemeService::setEmailTextSize(int size)
{
    setEmailTextSizeValue(size);
    // Widened to qlonglong, the type in which valueOfKind hands stored integers back.
    co_await store(kDefaultTextSize, qlonglong(size), SettingKind::integer);
}

QCoro::Task<void> ThemeService::setEmailTextBulletStyle(EmailBulletStyle style)
{
    setEmailTextBulletStyleValue(style);
    // The stored form comes from the style's own extension, whose fromStored reads it in loadRows.
    co_await store(kBulletStyle, EmailBulletStyleExtension::storedForm(style), SettingKind::string);
}

QCoro::Task<void> ThemeService::setEmailNumberingStyle(EmailNumberingStyle style)
{
    setEmailNumberingStyleValue(style);
    co_await store(kNumberingStyle, EmailNumberingStyleExtension::storedForm(style), SettingKind::string);
}

QCoro::Task<void> ThemeService::setEmailGroupByThread(bool flag)
{
    setEmailGroupByThreadValue(flag);
    co_await store(kGroupByThread, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailShowFormatting(bool flag)
{
    // An unchanged flag costs no write. This member has no change signal, so the test is done here
    // and not by assign.
    if (flag == m_emailShowFormatting)
        co_return;
    m_emailShowFormatting = flag;
    co_await store(kShowFormatting, flag, SettingKind::boolean);
}

// One body for the four window and list sizes: row says where to store, field which member to
// change. The reference is used before the first suspension, so it is not needed while the write
// runs. A size of 240 is stored as the integer 240, and an absent size as null, which intOf turns
// back into nullopt.
QCoro::Task<void> ThemeService::setStoredSize(int row, std::optional<int>& field, std::optional<int> size)
{
    if (size == field)
        co_return;
    field = size;
    co_await store(row, optionalInt(size), SettingKind::integer);
}

// The row and the member must belong together, because setStoredSize cannot tell whether they
// match. The same goes for the three setters after it.
QCoro::Task<void> ThemeService::setEmailFolderListWidth(std::optional<int> width)
{
    return setStoredSize(kFolderListWidth, m_emailFolderListWidth, width);
}

QCoro::Task<void> ThemeService::setEmailSelectedFolderListWidth(std::optional<int> width)
{
    return setStoredSize(kSelectedFolderListWidth, m_emailSelectedFolderListWidth, width);
}

QCoro::Task<void> ThemeService::setEmailComposeWindowWidth(std::optional<int> width)
{
    return setStoredSize(kComposeWidth, m_emailComposeWindowWidth, width);
}

QCoro::Task<void> ThemeService::setEmailComposeWindowHeight(std::optional<int> height)
{
    return setStoredSize(kComposeHeight, m_emailComposeWindowHeight, height);
}

QCoro::Task<void> ThemeService::setEmailComposeWindowMaximized(bool flag)
{
    // Skips the write when the window state has not changed.
    if (flag == m_emailComposeWindowMaximized)
        co_return;
    m_emailComposeWindowMaximized = flag;
    co_await store(kComposeMaximized, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailShowCc(bool flag)
{
    m_emailShowCc = flag;
    co_await store(kShowCc, flag, SettingKind::boolean);
}

QCoro::Task<void> ThemeService::setEmailShowBcc(bool flag)
{
    m_emailShowBcc = flag;
    co_await store(kShowBcc, flag, SettingKind::boolean);
}

// ---- Observable values -----------------------------------------------------------

namespace {
// The common body of the setters below: it emits the signal only for a real change. The member is
// assigned first, so a slot that reads the property gets the new value, and a slot that sets the
// same value again stops at the comparison.
template <typename T, typename Signal>
void assign(ThemeService* owner, T& member, T value, Signal signal)
{
    if (member == value)
        return;
    member = std::move(value);
    emit(owner->*signal)();
}
} // namespace

// This setter and the ones after it change memory and emit, but never write to the store. That
// lets loadRows use them without writing back what it has just read.
void ThemeService::setMinimizeToTrayValue(bool on) { assign(this, m_minimizeToTray, on, &ThemeService::minimizeToTrayChanged); }
void ThemeService::setLaunchAtStartupText(const QString& text) { assign(this, m_launchAtStartup, text, &ThemeService::launchAtStartupChanged); }
void ThemeService::setSpellCheck(bool on) { assign(this, m_spellCheck, on, &ThemeService::spellCheckChanged); }
void ThemeService::setAutoCapitalize(bool on) { assign(this, m_autoCapitalize, on, &ThemeService::autoCapitalizeChanged); }
void ThemeService::setTextReplacementsValue(TextReplacementTable table) { assign(this, m_textReplacements, std::move(table), &ThemeService::textReplacementsChanged); }
void ThemeService::setAutoUpdateAutoCheckValue(bool on) { assign(this, m_autoUpdateAutoCheck, on, &ThemeService::autoUpdateAutoCheckChanged); }
void ThemeService::setAutoUpdateCheckOnBoot(bool on) { assign(this, m_autoUpdateAutoCheckOnBoot, on, &ThemeService::autoUpdateAutoCheckOnBootChanged); }
void ThemeService::setCrashReporting(bool on) { assign(this, m_crashReporting, on, &ThemeService::crashReportingChanged); }
// The value is taken as it is, with no range check, and so are the two ports below.
void ThemeService::setCallTimeout(int ms) { assign(this, m_callTimeout, ms, &ThemeService::callTimeoutChanged); }
void ThemeService::setSrtpPortMin(int port) { assign(this, m_srtpPortMin, port, &ThemeService::srtpPortMinChanged); }
void ThemeService::setSrtpPortMax(int port) { assign(this, m_srtpPortMax, port, &ThemeService::srtpPortMaxChanged); }
void ThemeService::setAudioApi(AudioApi api) { assign(this, m_audioApi, api, &ThemeService::audioApiChanged); }
// A subscription that delivers the list already held causes no signal, as the comparison covers
// both the absent state and the entries.
void ThemeService::setStunList(std::optional<QStringList> list) { assign(this, m_stunList, std::move(list), &ThemeService::stunListChanged); }
void ThemeService::setTurnList(std::optional<QStringList> list) { assign(this, m_turnList, std::move(list), &ThemeService::turnListChanged); }
void ThemeService::setThemeMode(ThemeMode mode) { assign(this, m_themeMode, mode, &ThemeService::themeModeChanged); }
// The scales are compared exactly, so even a tiny difference counts as a change and emits.
void ThemeService::setTextScale(double scale) { assign(this, m_textScale, scale, &ThemeService::textScaleChanged); }
void ThemeService::setLanguageValue(AppLanguagePreference language) { assign(this, m_language, language, &ThemeService::languageChanged); }
void ThemeService::setMessagingTextBoxExpanded(bool on) { assign(this, m_isMessagingTextBoxExpanded, on, &ThemeService::isMessagingTextBoxExpandedChanged); }
void ThemeService::setEmailFontValue(std::optional<QString> font) { assign(this, m_emailFont, std::move(font), &ThemeService::emailFontChanged); }
void ThemeService::setEmailTextSizeValue(int size) { assign(this, m_emailTextSize, size, &ThemeService::emailTextSizeChanged); }
void ThemeService::setEmailTextBulletStyleValue(EmailBulletStyle style) { assign(this, m_emailTextBulletStyle, style, &ThemeService::emailTextBulletStyleChanged); }
void ThemeService::setEmailNumberingStyleValue(EmailNumberingStyle style) { assign(this, m_emailNumberingStyle, style, &ThemeService::emailNumberingStyleChanged); }
void ThemeService::setEmailGroupByThreadValue(bool on) { assign(this, m_emailGroupByThread, on, &ThemeService::emailGroupByThreadChanged); }

// No list gives an invalid QVariant, while an empty list gives a valid one, so users of the
// property can tell the two apart.
QVariant ThemeService::stunListVariant() const
{
    return m_stunList ? QVariant(*m_stunList) : QVariant();
}

QVariant ThemeService::turnListVariant() const
{
    return m_turnList ? QVariant(*m_turnList) : QVariant();
}

// Goes through optionalText, so no chosen font is an invalid value and not an empty name.
QVariant ThemeService::emailFontVariant() const
{
    return optionalText(m_emailFont);
}

void ThemeService::resetForTest()
{
    // The subscriptions end before the values are reset, so no late list from a store can arrive
    // afterwards.
    cancelSubscriptions();
    m_storage.reset();
    // With the keys gone, keyOf refuses every row again, as it does before the first load.
    m_keys.clear();
    setMinimizeToTrayValue(true);
    // Differs from the load, which falls back to "disabled" when the store has nothing. The tray
    // flag above differs as well: true here, false there.
    setLaunchAtStartupText(QStringLiteral("system_tray"));
    setSpellCheck(true);
    setAutoCapitalize(true);
    setTextReplacementsValue({});
    // An empty stored form means no PIN; the setter emits pinChanged only if one was set.
    setPin({});
    setKillCode({});
    setAutoUpdateAutoCheckValue(true);
    setAutoUpdateCheckOnBoot(true);
    setCrashReporting(false);
    setThemeMode(ThemeMode::light);
    setTextScale(1.0);
    setLanguageValue(AppLanguagePreference::system);
    setEmailFontValue(std::nullopt);
    setEmailTextSizeValue(16);
    setEmailTextBulletStyleValue(EmailBulletStyle::circle);
    setEmailNumberingStyleValue(EmailNumberingStyle::numberDot);
    setEmailGroupByThreadValue(true);
    // Assigned directly, as these members have no setter that changes memory alone; their public
    // setters would also write to the store.
    m_emailShowFormatting = false;
    m_emailComposeWindowMaximized = false;
    m_emailShowCc = false;
    m_emailShowBcc = false;
    m_secureKeyboardAllowedLanguages.clear();
    m_requiredForCalls = false;
    m_lockTimeout = TimeoutOptions::immediately;
}

} // namespace mervanta
