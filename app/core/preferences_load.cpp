/*
 * Fills the Preferences object from the settings store one section at a time, then follows the two
 * call-routing lists through stream subscriptions. A load drops the old subscriptions, takes the
 * new storage, builds the key list in row order and only then reads the rows. An invalid QVariant
 * from a read means that the store has no value, and each section decides whether that gives a
 * fallback, an empty optional or the value already held. PIN and kill code pass through a hashing
 * step before they reach their fields. The methods at the end reset or re-store the call-routing
 * rows and bring the lists held in memory up to date.
 */
#include "app/core/preferences.h"

#include "api/async/detached_task.h"
#include "api/errors/state_error.h"
#include "api/settings/settings_storage_calls.h"
#include "app/core/preferences_rows.h"
#include "app/core/secret_hash.h"

#include <QPointer>

// The load of every preference and the live call-routing lists.

namespace mervanta {

using namespace theme_rows;

// ---- Load --------------------------------------------------------------------

QCoro::Task<void> Preferences::loadThemeFromSecureStorage(SettingsStorage storage)
{
    // The old subscriptions go first, so that a stream from the previous storage can no longer
    // write into the lists while the new one is loaded.
    cancelSubscriptions();
    m_storage = storage;
    QList<SettingKey> keys;
    keys.reserve(keyNames().size());
    // The keys keep the order of keyNames(), which ties them to the Row numbers: row n has its
    // name at index n - 1.
    for (const char* name : keyNames())
        keys.append(SettingKey::create(QLatin1String(name)));
    // The finished list is assigned whole and before the first row is read.
    m_keys = keys;
    co_await loadRows();
}

// The sections run strictly one after another, in the order of the Row enum. An exception from one
// of them leaves through its co_await, so the later sections are not read and their fields keep
// what they held before.
QCoro::Task<void> Preferences::loadRows()
{
    co_await loadExportRows();
    co_await loadInputRows();
    co_await loadLockRows();
    co_await loadPrivacyRows();
    co_await loadUpdateRows();
    co_await loadCallRows();
    co_await loadAppearanceRows();
    co_await loadMailRows();
}

// The export confirmation and folder, and the automatic downloads.
QCoro::Task<void> Preferences::loadExportRows()
{
    using K = SettingKind;

    // A row the store has no value for falls back to asking for confirmation.
    const QVariant exportConfirmation = co_await read(kExportConfirmation, K::boolean);
    m_exportAttachmentConfirmationRequired = exportConfirmation.isValid() ? exportConfirmation.toBool() : true;
    // Read with its origin: whether the folder is the store's default
    // decides who may read the files exported into it.
    const RowValue exportLocation = co_await readRow(kExportLocation, K::string);
    // This row has no fallback: without a value the load ends here. The message takes the key's
    // name from the zero-based list, so row 2 is looked up at index 1.
    if (!exportLocation.value.isValid())
        throw StateError(QStringLiteral("The settings store has no value for ") +
                         QLatin1String(keyNames().at(kExportLocation - 1)));
    m_exportLocation = exportLocation.value.toString();
    // The flag is the reverse of the store's default mark. setExportLocation sets the same flag
    // when a path is picked later.
    m_exportLocationChosen = !exportLocation.isDefault;
    // The hook is optional. Its task is started detached, so the load neither waits for the
    // directory nor sees the result.
    if (m_integrations.ensureDirectoryExists)
        DetachedTask::start(m_integrations.ensureDirectoryExists(*m_exportLocation));

    // The loop needs the five automatic download rows to be consecutive, 3 to 7, and
    // autoDownloadField maps each of them to its member. The reference to the member is taken
    // after the await, so none is held while the coroutine is suspended.
    for (int row = kAutoDownloadVoiceNotes; row <= kAutoDownloadDocuments; ++row) {
        const QVariant text = co_await readRequired(row, K::string);
        autoDownloadField(row) = AutoDownloadSettingsExtension::fromStored(text.toString());
    }
}

// Dropped files, the window's tray and start-up, and typing: spell check,
// capitals, text replacements.
QCoro::Task<void> Preferences::loadInputRows()
{
    using K = SettingKind;

    const QVariant dragDrop = co_await read(kDragDropConfirmation, K::boolean);
    m_dragDropConfirmation = dragDrop.isValid() ? dragDrop.toBool() : true;
    const QVariant toTray = co_await read(kMinimizeToTray, K::boolean);
    setMinimizeToTrayValue(toTray.isValid() ? toTray.toBool() : false);
    const QVariant runAtStartup = co_await read(kRunAtStartup, K::string);
    // The start-up choice is kept as its stored text. getLaunchAtStartup turns that text into an
    // option on each call, so the fallback must also be a text in stored form.
    setLaunchAtStartupValue(runAtStartup.isValid() ? runAtStartup.toString() : QStringLiteral("disabled"));
    const QVariant spellCheck = co_await read(kSpellCheck, K::boolean);
    setSpellCheckValue(spellCheck.isValid() ? spellCheck.toBool() : true);
    const QVariant autoCapitalize = co_await read(kAutoCapitalize, K::boolean);
    setAutoCapitalizeValue(autoCapitalize.isValid() ? autoCapitalize.toBool() : true);
    const QVariant replacements = co_await read(kTextReplacements, K::list);
    // listOf keeps a missing row (no value) apart from a stored empty list, and fromEntries
    // receives that difference.
    setTextReplacementsValue(TextReplacement::fromEntries(listOf(replacements)));
}

// The PIN and the kill code (hashed when stored in the clear), the lock's
// type, timeout and lock-out.
QCoro::Task<void> Preferences::loadLockRows()
{
    using K = SettingKind;

    const QVariant pinValue = co_await read(kPinValue, K::string);
    // A missing row keeps the PIN already held in memory instead of clearing it.
    const QString pinStored = pinValue.isValid() ? pinValue.toString() : m_pin;
    const QString pin = co_await upgradeSecret(kPinValue, pinStored);
    // The field receives the form that upgradeSecret returns, a hash or an empty text, and
    // pinChanged is emitted only when that differs from the current one.
    setPinValue(pin);
    const QVariant pinType = co_await readRequired(kPinType, K::string);
    m_pinLockType = PinLockTypeExtension::fromStored(pinType.toString());
    const QVariant killValue = co_await read(kKillCode, K::string);
    // The kill code follows the same path as the PIN: the stored value or the one held, then the
    // upgrade, then the field.
    const QString killStored = killValue.isValid() ? killValue.toString() : m_killCode;
    const QString killCode = co_await upgradeSecret(kKillCode, killStored);
    setKillCodeValue(killCode);
    const QVariant callsLocked = co_await readRequired(kCallsLocked, K::boolean);
    m_requiredForCalls = callsLocked.toBool();
    const QVariant timeout = co_await readRequired(kLockTimeout, K::integer);
    // The number is handed over in its 64-bit form, and fromInt picks the matching timeout option.
    m_lockTimeout = TimeoutOptionsExtension::fromInt(timeout.toLongLong());
    const QVariant clearDb = co_await readRequired(kClearDbLockedOut, K::boolean);
    m_clearDBLockout = clearDb.toBool();
    const QVariant lockedOut = co_await read(kLockedOut, K::boolean);
    // Without a stored row the app counts as not locked out.
    m_lockedOut = lockedOut.isValid() ? lockedOut.toBool() : false;
}

// Message notifications, offline mode, the secure keyboard and its
// languages.
QCoro::Task<void> Preferences::loadPrivacyRows()
{
    using K = SettingKind;

    const QVariant sound = co_await read(kMessageSound, K::boolean);
    // The message sound row is the one that drives the notifications flag. With no value,
    // notifications are on.
    m_enableMessageNotifications = sound.isValid() ? sound.toBool() : true;
    co_await read(kMessageVibrate, K::boolean);
    const QVariant offline = co_await read(kOfflineMode, K::boolean);
    m_connectionOfflineMode = offline.isValid() ? offline.toBool() : false;
    const QVariant keyboard = co_await read(kSecureKeyboard, K::boolean);
    m_secureKeyboard = keyboard.isValid() ? keyboard.toBool() : false;
    const QVariant selected = co_await read(kKeyboardSelected, K::string);
    // textOf leaves the optional empty when no language was stored, which the setter treats as
    // "use the app's language".
    m_secureKeyboardSelectedLanguage = textOf(selected);
    const QVariant allowed = co_await read(kKeyboardAllowed, K::list);
    m_secureKeyboardAllowedLanguages = allowed.isValid() ? allowed.toStringList() : QStringList();
    // The signal carries both language fields, so it is sent once, after the two have been read.
    // Sent earlier, it would pair a new selection with an old list.
    pushKeyboardLanguages();
    co_await read(kDisableScreenshot, K::boolean);
}

// Update checks, crash reports and low bandwidth.
QCoro::Task<void> Preferences::loadUpdateRows()
{
    using K = SettingKind;

    const QVariant autoCheck = co_await read(kAutoCheck, K::boolean);
    setAutoUpdateAutoCheckValue(autoCheck.isValid() ? autoCheck.toBool() : true);
    const QVariant autoCheckOnBoot = co_await read(kAutoCheckOnBoot, K::boolean);
    setAutoUpdateAutoCheckOnBootValue(autoCheckOnBoot.isValid() ? autoCheckOnBoot.toBool() : true);
    const QVariant crashReporting = co_await read(kCrashReporting, K::boolean);
    // There is no fallback here: a missing row leaves the crash reporting value as it was.
    if (crashReporting.isValid())
        setCrashReportingValue(crashReporting.toBool());
    const QVariant lowBandwidth = co_await read(kLowBandwidth, K::boolean);
    m_lowBandwidthMode = lowBandwidth.isValid() ? lowBandwidth.toBool() : false;
    co_await readRequired(kCompactSip, K::boolean);
}

// Calls: timeout, ports, the audio interface; the call-routing lists are
// followed live.
QCoro::Task<void> Preferences::loadCallRows()
{
    using K = SettingKind;

    const QVariant callTimeout = co_await readRequired(kCallTimeout, K::integer);
    setCallTimeoutValue(int(callTimeout.toLongLong()));
    const QVariant portMin = co_await read(kSrtpPortMin, K::integer);
    // A port the store does not hold becomes 0, for the lower and the upper end alike.
    setSrtpPortMinValue(portMin.isValid() ? int(portMin.toLongLong()) : 0);
    const QVariant portMax = co_await read(kSrtpPortMax, K::integer);
    setSrtpPortMaxValue(portMax.isValid() ? int(portMax.toLongLong()) : 0);
    const QVariant audioApi = co_await read(kAudioApi, K::integer);
    // A missing row is passed on as an empty optional rather than as a number, so fromStored alone
    // decides which audio interface stands for "not stored".
    setAudioApiValue(AudioApiExtension::fromStored(audioApi.isValid() ? std::optional<long long>(audioApi.toLongLong())
                                                                 : std::nullopt));
    co_await read(kTelecomFramework, K::boolean);
    co_await read(kBatteryOptimization, K::boolean);

    // Both lists are emptied before they are followed, so values from an earlier storage do not
    // linger until the new streams deliver. The load does not wait for those first items, so it
    // can finish while the lists are still empty.
    setStunListValue(std::nullopt);
    setTurnListValue(std::nullopt);
    followCallRouting(kStunServers);
    followCallRouting(kTurnServer);
}

// The theme, the text size, the language and the chat input's size.
QCoro::Task<void> Preferences::loadAppearanceRows()
{
    using K = SettingKind;

    const QVariant theme = co_await read(kTheme, K::string);
    setThemeModeValue(theme.isValid() ? ThemeModeExtension::fromName(theme.toString()) : ThemeMode::light);
    const QVariant textSize = co_await read(kTextSize, K::decimal);
    setTextScaleValue(textSize.isValid() ? textSize.toDouble() : 1.0);

    // The language is not a row of the table. It is read from its own file, the same one that
    // setLanguage writes, and needs no await.
    setLanguageValue(AppLanguagePreferenceExtension::readFile(languageFilePath()));

    const QVariant expanded = co_await read(kTextBoxExpanded, K::boolean);
    setIsMessagingTextBoxExpandedValue(expanded.isValid() ? expanded.toBool() : false);
}

// Mail: folder list, signature, fonts and lists, threads, the compose
// window.
QCoro::Task<void> Preferences::loadMailRows()
{
    using K = SettingKind;

    const QVariant showFolderList = co_await readRequired(kShowFolderList, K::boolean);
    m_emailShowFolderList = showFolderList.toBool();
    const QVariant signature = co_await read(kSignature, K::string);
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
    // The four stored sizes stay empty when the row is missing, so "no size saved" remains
    // distinct from a stored 0.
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

// Returns the form to keep in memory: an empty text or a hash comes back untouched, a plain secret
// comes back hashed. Once the hash is stored, the next load takes the early return and writes
// nothing. The text is taken by value because the coroutine needs it after it has been suspended.
QCoro::Task<QString> Preferences::upgradeSecret(int row, QString stored)
{
    // A secret that an older build kept in the clear is hashed now and the
    // hash replaces it in the store, so the existing PIN keeps working and
    // the text is gone.
    if (stored.isEmpty() || SecretHash::isHash(stored))
        co_return stored;
    const QString hashed = co_await SecretHash::upgrade(stored);
    // The hash is returned only after the store call has finished. If that throws, the caller does
    // not reach its assignment and the field keeps its earlier value.
    co_await store(row, hashed, SettingKind::string);
    co_return hashed;
}

// Ends the live call-routing lists. Both a new load and teardown call this, and it does nothing
// when the vector is empty.
void Preferences::cancelSubscriptions()
{
    for (StreamSubscription& subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
}

// Detaches the object from its storage. The subscriptions are ended while the storage is still
// set, and listeners are told that there is no keyboard language left. The preference fields
// themselves keep their values.
void Preferences::teardown()
{
    cancelSubscriptions();
    emit secureKeyboardLanguagesChanged(std::nullopt, {});
    m_storage.reset();
}

// Puts one store value into the list of its row. Each row other than kStunServers is taken as the
// TURN list, so callers must pass one of the two call-routing rows.
void Preferences::setCallRoutingList(int row, const SettingValue& value)
{
    std::optional<QStringList> list;
    // A value that is not a string list, such as a reset, leaves the optional empty. A stored list
    // without entries stays a list, which is a different state.
    if (const auto* texts = std::get_if<SettingValue::StringList>(&value.value))
        list = QStringList(texts->value);
    if (row == kStunServers)
        setStunListValue(std::move(list));
    else
        setTurnListValue(std::move(list));
}

// Subscribes to one row for as long as its handle stays in m_subscriptions. The callbacks run
// later, so the object is captured through a QPointer, which turns null when the object is
// destroyed, and late items are then ignored.
void Preferences::followCallRouting(int row)
{
    Stream<ReadSettingValue> stream = SettingsStorageCalls::read(storage(), keyOf(row));
    const QPointer<Preferences> guard(this);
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

QCoro::Task<void> Preferences::writeReset(int row)
{
    // withValue gives an optional operation, which is passed on to writeOne as it is, even when it
    // is empty.
    const std::optional<StoreSettingOperation> operation = keyOf(row).withValue(SettingValue::reset());
    co_await writeOne(operation);
}

// Resets both rows in a single write and then reads them back, so that the lists in memory show
// what the store reports after the reset instead of just being emptied.
QCoro::Task<void> Preferences::resetStunTurnToDefaults()
{
    // The storage is held in a local, so the write and both reads go to the same one even if
    // m_storage changes while the coroutine waits.
    const SettingsStorage settings = storage();
    QList<StoreSettingOperation> operations;
    for (int row : {int(kStunServers), int(kTurnServer)}) {
        const std::optional<StoreSettingOperation> operation = keyOf(row).withValue(SettingValue::reset());
        if (operation)
            operations.append(*operation);
    }
    // With nothing to write the call is skipped, but the two rows are still read again below.
    if (!operations.isEmpty()) {
        Stream<Done> stream = SettingsStorageCalls::write(settings, operations);
        QCoro::Task<Done> first = stream.first();
        co_await first;
    }
    const QPointer<Preferences> guard(this);
    for (int row : {int(kStunServers), int(kTurnServer)}) {
        Stream<ReadSettingValue> stream = SettingsStorageCalls::read(settings, keyOf(row));
        QCoro::Task<ReadSettingValue> first = stream.first();
        const ReadSettingValue item = co_await first;
        // The object may have been destroyed while the read was pending, so this check has to come
        // before the list is set.
        if (!guard)
            co_return;
        setCallRoutingList(row, item.settingValue());
    }
}

// Stores the reset first and empties the list afterwards, so a write that throws leaves the list
// in memory untouched. The list is emptied here directly, without waiting for the followed stream.
QCoro::Task<void> Preferences::disableCallRouting(int row)
{
    co_await writeReset(row);
    if (row == kStunServers)
        setStunListValue(std::nullopt);
    else
        setTurnListValue(std::nullopt);
}

// Reads the row's value and stores the same value back as an explicit one. If the read gives two
// servers, those two are written; if it gives nothing, nothing is written. The list in memory is
// not touched here and changes through the stream that followCallRouting listens to.
QCoro::Task<void> Preferences::enableCallRouting(int row)
{
    const QVariant list = co_await read(row, SettingKind::list);
    if (!list.isValid())
        co_return;
    co_await store(row, list, SettingKind::list);
}

QCoro::Task<void> Preferences::enableStun()
{
    co_await enableCallRouting(kStunServers);
}

QCoro::Task<void> Preferences::disableStun()
{
    co_await disableCallRouting(kStunServers);
}

QCoro::Task<void> Preferences::enableTurn()
{
    co_await enableCallRouting(kTurnServer);
}

QCoro::Task<void> Preferences::disableTurn()
{
    co_await disableCallRouting(kTurnServer);
}

} // namespace mervanta
