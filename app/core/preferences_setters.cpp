/*
 * Applies a changed preference in memory and passes it on to be stored. The shared path is
 * setAndStore, which logs, updates the field, emits its signal and then stores; setters with extra
 * rules do their checks or conversions around it. Text replacement edits build a new table and
 * hand it to setTextReplacements, while PIN and kill code are hashed before they touch a field.
 * Theme and text size are stored without being waited for, and the language goes to a file instead
 * of the store.
 */
#include "app/core/preferences.h"

#include "app/core/preferences_rows.h"
#include "app/core/secret_hash.h"
#include "app/input/engine/secure_keyboard_layout.h"

#include <QPointer>

// The setters that store, by section of the preference table.

namespace mervanta {

using namespace theme_rows;

// The value and its stored form are taken by value because the returned task can outlive the
// caller's arguments; the field is a reference and must be a member. QCoro tasks start running at
// once, so the field and its signal are already up to date when the caller gets the task back.
template <typename T>
QCoro::Task<void> Preferences::setAndStore(int row, T& field, T value, QVariant stored, SettingKind kind,
                                            const char* logName, void (Preferences::*changed)())
{
    // Without a log name nothing is logged here, which is how the PIN and kill code hashes stay
    // out of the log.
    if (logName)
        logChange(QLatin1String(logName), stored);
    // Only the assignment and the signal depend on a difference; the store call below does not. If
    // drag-and-drop confirmation is true merely because its row was missing, setting it to true
    // emits nothing but still passes true to be stored.
    if (!(field == value)) {
        // The field is assigned before the signal, so a slot that reads the preference sees the
        // new value.
        field = std::move(value);
        if (changed)
            emit(this->*changed)();
    }
    co_await store(row, std::move(stored), kind);
}

// ---- Setters -------------------------------------------------------------------

QCoro::Task<void> Preferences::setExportAttachmentConfirmationRequired(bool flag)
{
    return setAndStore(kExportConfirmation, m_exportAttachmentConfirmationRequired, flag, flag, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setExportLocation(std::optional<QString> path)
{
    // Converted before the path is moved into the call below.
    const QVariant stored = optionalText(path);
    // A folder set here counts as chosen even when the path equals the current one.
    m_exportLocationChosen = true;
    return setAndStore(kExportLocation, m_exportLocation, std::move(path), stored, SettingKind::string, "exportLocation");
}

// Maps a row to its member by offset: kAutoDownloadVideos is 5 and the first row is 3, so index 2
// gives m_autoDownloadVideos. The array must follow the order of the enum, and the row must be one
// of the five from 3 to 7.
AutoDownloadSettings& Preferences::autoDownloadField(int row)
{
    AutoDownloadSettings* fields[] = {&m_autoDownloadVoiceNotes, &m_autoDownloadImages, &m_autoDownloadVideos,
                                      &m_autoDownloadAudio, &m_autoDownloadDocuments};
    return *fields[row - kAutoDownloadVoiceNotes];
}

// The public automatic download setters differ only in the row they pass. The field holds the enum
// value, the store its name.
QCoro::Task<void> Preferences::setAutoDownload(int row, AutoDownloadSettings value)
{
    return setAndStore(row, autoDownloadField(row), value, AutoDownloadSettingsExtension::name(value), SettingKind::string);
}

QCoro::Task<void> Preferences::setAutoDownloadVoiceNotes(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadVoiceNotes, value);
}

QCoro::Task<void> Preferences::setAutoDownloadImages(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadImages, value);
}

QCoro::Task<void> Preferences::setAutoDownloadVideos(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadVideos, value);
}

QCoro::Task<void> Preferences::setAutoDownloadAudio(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadAudio, value);
}

QCoro::Task<void> Preferences::setAutoDownloadDocuments(AutoDownloadSettings value)
{
    return setAutoDownload(kAutoDownloadDocuments, value);
}

QCoro::Task<void> Preferences::setDragDropConfirmation(bool flag)
{
    return setAndStore(kDragDropConfirmation, m_dragDropConfirmation, flag, flag, SettingKind::boolean, "dragDropConfirmation");
}

QCoro::Task<void> Preferences::setMinimizeToTray(bool flag)
{
    return setAndStore(kMinimizeToTray, m_minimizeToTray, flag, flag, SettingKind::boolean, "minimizeToTray",
                       &Preferences::minimizeToTrayChanged);
}

LaunchAtStartupOption Preferences::getLaunchAtStartup() const
{
    // The field holds the stored text, so the option is worked out on each call.
    return LaunchAtStartupOptionExtension::fromStored(m_launchAtStartup);
}

QCoro::Task<void> Preferences::setLaunchAtStartup(LaunchAtStartupOption option)
{
    const QString text = LaunchAtStartupOptionExtension::storedForm(option);
    co_await setAndStore(kRunAtStartup, m_launchAtStartup, text, text, SettingKind::string, nullptr,
                         &Preferences::launchAtStartupChanged);
    // The system's start-up entry is applied after the store call has finished. If storing throws,
    // the hook is not reached.
    if (m_integrations.applyLaunchAtStartup)
        co_await m_integrations.applyLaunchAtStartup(option);
}

QCoro::Task<void> Preferences::setTextReplacements(TextReplacementTable table)
{
    // An unchanged table ends here with no store call, unlike setAndStore. The edit methods below
    // all finish in this method and rely on that check.
    if (table == m_textReplacements)
        co_return;
    setTextReplacementsValue(table);
    // Without a store the new table still applies in memory, but it is neither logged nor written.
    if (!hasStore())
        co_return;
    // Only the number of entries is logged, not the words themselves.
    logChange(QStringLiteral("textReplacementEntries"), int(table.size()));
    co_await store(kTextReplacements, TextReplacement::toEntries(table), SettingKind::list);
}

// Adds an entry or replaces the one with the same word. Additions are ignored while spell check is
// off; editing and removing have no such condition.
QCoro::Task<void> Preferences::addTextReplacement(QString word, QString replacement, bool allowCaseOnly)
{
    if (!m_spellCheck)
        co_return;
    // Entries are keyed by the lower-case word, so "Teh" and "teh" share one entry.
    const QString key = word.toLower();
    const std::optional<QString> value = TextReplacement::stored(word, replacement, allowCaseOnly);
    // No value means that the pair is not accepted. An equal value means that the entry already
    // exists, and the table is left in its present order.
    if (!value || value == TextReplacement::valueOf(m_textReplacements, key))
        co_return;
    // The old entry is taken out before the new one is appended, so a key occurs once and a
    // changed entry moves to the end.
    TextReplacementTable table = TextReplacement::without(m_textReplacements, key);
    table.append({key, *value});
    co_await setTextReplacements(table);
}

QCoro::Task<void> Preferences::editTextReplacement(QString oldWord, QString newWord, QString replacement)
{
    // The new pair is checked before anything is removed, so a rejected edit leaves the old entry
    // in place. Replacements that differ only in case are allowed here.
    const std::optional<QString> value = TextReplacement::stored(newWord, replacement, true);
    if (!value)
        co_return;
    const QString key = newWord.toLower();
    TextReplacementTable table = TextReplacement::without(m_textReplacements, oldWord.toLower());
    // The new word may already have an entry of its own. With entries for "teh" and "adn",
    // changing "teh" to "adn" removes both and appends a single "adn".
    table = TextReplacement::without(table, key);
    table.append({key, *value});
    co_await setTextReplacements(table);
}

QCoro::Task<void> Preferences::removeTextReplacement(QString word)
{
    const QString key = word.toLower();
    if (!TextReplacement::valueOf(m_textReplacements, key))
        co_return;
    const TextReplacementTable table = TextReplacement::without(m_textReplacements, key);
    co_await setTextReplacements(table);
}

QCoro::Task<void> Preferences::clearTextReplacements()
{
    // Goes through the common setter, so clearing a table that is already empty does nothing.
    const TextReplacementTable empty;
    co_await setTextReplacements(empty);
}

// The length is obtained from the stored form, so the plain PIN is not needed in memory for it.
int Preferences::pinLength() const
{
    return SecretHash::storedLength(m_pin);
}

int Preferences::killCodeLength() const
{
    return SecretHash::storedLength(m_killCode);
}

// Used by the load with a form that is already hashed or empty. It changes only the field and
// emits the signal on a difference; storing is left to savePin and upgradeSecret.
void Preferences::setPinValue(const QString& storedForm)
{
    if (storedForm == m_pin)
        return;
    m_pin = storedForm;
    emit pinChanged();
}

void Preferences::setKillCodeValue(const QString& storedForm)
{
    if (storedForm == m_killCode)
        return;
    m_killCode = storedForm;
    emit killCodeChanged();
}

// Hashes the PIN first and gives the same hash to the field and the store, so the plain text
// reaches neither.
QCoro::Task<void> Preferences::savePin(QString pin)
{
    const QPointer<Preferences> guard(this);
    const QString stored = co_await SecretHash::hash(pin);
    // Hashing is awaited and the object may be destroyed meanwhile, so the guard is checked before
    // m_pin is used.
    if (!guard)
        co_return;
    co_await setAndStore(kPinValue, m_pin, stored, stored, SettingKind::string, nullptr, &Preferences::pinChanged);
}

// Works in the same order as savePin: hash, check the guard, then set the field and store, with no
// log name.
QCoro::Task<void> Preferences::saveKillCode(QString killCode)
{
    const QPointer<Preferences> guard(this);
    const QString stored = co_await SecretHash::hash(killCode);
    if (!guard)
        co_return;
    co_await setAndStore(kKillCode, m_killCode, stored, stored, SettingKind::string, nullptr,
                         &Preferences::killCodeChanged);
}

QCoro::Task<bool> Preferences::verifyPin(QString candidate) const
{
    // The stored form is copied before the wait. A PIN changed during the check does not affect
    // the comparison, and no member is used after the await.
    const QString stored = m_pin;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

QCoro::Task<bool> Preferences::verifyKillCode(QString candidate) const
{
    const QString stored = m_killCode;
    const bool ok = co_await SecretHash::verify(stored, candidate);
    co_return ok;
}

// This can only switch the lock-out on. The load gives false when the row has no value.
QCoro::Task<void> Preferences::setLockedOut()
{
    return setAndStore(kLockedOut, m_lockedOut, true, true, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setEnableMessageNotifications(bool flag)
{
    return setAndStore(kMessageSound, m_enableMessageNotifications, flag, flag, SettingKind::boolean,
                       "messageNotifications");
}

// The flag is inverted for both the field and the store: going online writes false to the offline
// row. No log name is passed on, since the change has already been logged here.
QCoro::Task<void> Preferences::setConnectionOnline(bool online)
{
    // Logged as the user sees it, stored as the store's offline flag.
    logChange(QStringLiteral("connectionOnline"), online);
    return setAndStore(kOfflineMode, m_connectionOfflineMode, !online, !online, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setSecureKeyboard(bool flag)
{
    return setAndStore(kSecureKeyboard, m_secureKeyboard, flag, flag, SettingKind::boolean, "secureKeyboard");
}

// Sends the selection and the allowed list together. Callers update the fields first, because the
// signal carries whatever they hold at that moment.
void Preferences::pushKeyboardLanguages()
{
    emit secureKeyboardLanguagesChanged(m_secureKeyboardSelectedLanguage, m_secureKeyboardAllowedLanguages);
}

QCoro::Task<void> Preferences::setSecureKeyboardSelectedLanguage(std::optional<QString> language, QString appLanguage)
{
    logChange(QStringLiteral("secureKeyboardSelectedLanguage"), optionalText(language),
              optionalText(m_secureKeyboardSelectedLanguage));
    // The keyboard's language follows these preferences, so the one in use
    // before the change is the resolved stored choice.
    const QString previous =
        SecureKeyboardLayout::resolve(m_secureKeyboardSelectedLanguage ? *m_secureKeyboardSelectedLanguage : appLanguage);
    // The old choice had to be logged and resolved before this line, which overwrites it.
    m_secureKeyboardSelectedLanguage = language;
    const QString next = SecureKeyboardLayout::resolve(language ? *language : appLanguage);
    bool grew = false;
    // The language being left stays available. If the allowed list is [de] and the choice goes
    // from en to fr, the list becomes [de, en]. Nothing is added when both choices resolve to the
    // same language or the old one is already listed.
    if (next != previous && !m_secureKeyboardAllowedLanguages.contains(previous)) {
        QStringList allowed = m_secureKeyboardAllowedLanguages;
        allowed.append(previous);
        m_secureKeyboardAllowedLanguages = allowed;
        grew = true;
    }
    // Sent once, after both fields have settled and before either row is stored.
    pushKeyboardLanguages();
    co_await store(kKeyboardSelected, optionalText(language), SettingKind::string);
    if (grew) {
        // The list is read from the field again after the first store call, so a list set during
        // that wait is the one that gets written.
        const QStringList allowed = m_secureKeyboardAllowedLanguages;
        co_await store(kKeyboardAllowed, allowed, SettingKind::list);
    }
}

// Replaces the whole list, and pushes and stores it even when it equals the old one. The selected
// language is left as it is.
QCoro::Task<void> Preferences::setSecureKeyboardAllowedLanguages(QStringList languages)
{
    logChange(QStringLiteral("secureKeyboardAllowedLanguages"), languages.join(QLatin1Char(',')));
    m_secureKeyboardAllowedLanguages = languages;
    pushKeyboardLanguages();
    co_await store(kKeyboardAllowed, languages, SettingKind::list);
}

QCoro::Task<void> Preferences::setAutoUpdateAutoCheck(bool flag)
{
    return setAndStore(kAutoCheck, m_autoUpdateAutoCheck, flag, flag, SettingKind::boolean, "autoUpdateAutoCheck",
                       &Preferences::autoUpdateAutoCheckChanged);
}

QCoro::Task<void> Preferences::setAutoUpdateAutoCheckOnBoot(bool flag)
{
    co_await setAndStore(kAutoCheckOnBoot, m_autoUpdateAutoCheckOnBoot, flag, flag, SettingKind::boolean,
                         "autoUpdateAutoCheckOnBoot", &Preferences::autoUpdateAutoCheckOnBootChanged);
    // The hook runs once the row's store call has finished, and it also runs when the flag did not
    // change.
    if (m_integrations.updateUpdaterRegistry)
        m_integrations.updateUpdaterRegistry();
}

QCoro::Task<void> Preferences::setLowBandwidthMode(bool flag)
{
    return setAndStore(kLowBandwidth, m_lowBandwidthMode, flag, flag, SettingKind::boolean, "lowBandwidthMode");
}

void Preferences::setThemeMode(ThemeMode mode)
{
    // Logged before the field is set, because the entry shows the old value as well.
    logChange(QStringLiteral("theme"), ThemeModeExtension::name(mode),
              ThemeModeExtension::name(m_themeMode));
    setThemeModeValue(mode);
    // The method is not a coroutine, so the theme applies at once and the write goes on without
    // the caller seeing its outcome.
    storeDetached(kTheme, ThemeModeExtension::name(mode), SettingKind::string);
}

void Preferences::setTextScale(double scale)
{
    logChange(QStringLiteral("fontSize"), SettingKindExtension::decimalText(scale),
              SettingKindExtension::decimalText(m_textScale));
    setTextScaleValue(scale);
    storeDetached(kTextSize, scale, SettingKind::decimal);
}

// The language is written to the file that loadAppearanceRows reads, with no row in the store. The
// old code is logged before the field changes.
void Preferences::setLanguage(AppLanguagePreference preference)
{
    logChange(QStringLiteral("language"), AppLanguagePreferenceExtension::fileCode(preference),
              AppLanguagePreferenceExtension::fileCode(m_language));
    setLanguageValue(preference);
    AppLanguagePreferenceExtension::writeFile(languageFilePath(), preference);
}

QCoro::Task<void> Preferences::setIsMessagingTextBoxExpanded(bool flag)
{
    return setAndStore(kTextBoxExpanded, m_isMessagingTextBoxExpanded, flag, flag, SettingKind::boolean, nullptr,
                       &Preferences::isMessagingTextBoxExpandedChanged);
}

QCoro::Task<void> Preferences::setEmailShowFolderList(bool flag)
{
    return setAndStore(kShowFolderList, m_emailShowFolderList, flag, flag, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setEmailSignature(std::optional<QString> signature)
{
    // The stored form is made in its own statement because the order in which call arguments are
    // evaluated is not fixed. Converted inside the call, the optional might already have been
    // moved from.
    const QVariant stored = optionalText(signature);
    return setAndStore(kSignature, m_emailSignature, std::move(signature), stored, SettingKind::string);
}

QCoro::Task<void> Preferences::setEmailAddSignature(bool flag)
{
    return setAndStore(kAddSignature, m_emailAddSignature, flag, flag, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setEmailFont(std::optional<QString> font)
{
    const QVariant stored = optionalText(font);
    return setAndStore(kDefaultFont, m_emailFont, std::move(font), stored, SettingKind::string, nullptr,
                       &Preferences::emailFontChanged);
}

QCoro::Task<void> Preferences::setEmailTextSize(int size)
{
    // The size is widened to 64 bits for the store, the form in which the load reads it.
    return setAndStore(kDefaultTextSize, m_emailTextSize, size, qlonglong(size), SettingKind::integer, nullptr,
                       &Preferences::emailTextSizeChanged);
}

QCoro::Task<void> Preferences::setEmailTextBulletStyle(EmailBulletStyle style)
{
    // The field keeps the enum and the store gets its text, which fromStored turns back at load.
    return setAndStore(kBulletStyle, m_emailTextBulletStyle, style, EmailBulletStyleExtension::storedForm(style),
                       SettingKind::string, nullptr, &Preferences::emailTextBulletStyleChanged);
}

QCoro::Task<void> Preferences::setEmailNumberingStyle(EmailNumberingStyle style)
{
    return setAndStore(kNumberingStyle, m_emailNumberingStyle, style, EmailNumberingStyleExtension::storedForm(style),
                       SettingKind::string, nullptr, &Preferences::emailNumberingStyleChanged);
}

QCoro::Task<void> Preferences::setEmailGroupByThread(bool flag)
{
    return setAndStore(kGroupByThread, m_emailGroupByThread, flag, flag, SettingKind::boolean, nullptr,
                       &Preferences::emailGroupByThreadChanged);
}

QCoro::Task<void> Preferences::setEmailShowFormatting(bool flag)
{
    // An equal flag returns before setAndStore, which would otherwise store it again.
    if (flag == m_emailShowFormatting)
        co_return;
    co_await setAndStore(kShowFormatting, m_emailShowFormatting, flag, flag, SettingKind::boolean);
}

// Shared by the two folder list widths and the compose window's width and height; the row and the
// field must belong together. With 300 held, a call with 320 stores 320, and a second call with
// 320 returns early. An empty size is passed on as an invalid QVariant, which the load would read
// as "no size".
QCoro::Task<void> Preferences::setStoredSize(int row, std::optional<int>& field, std::optional<int> size)
{
    if (size == field)
        co_return;
    co_await setAndStore(row, field, size, optionalInt(size), SettingKind::integer);
}

QCoro::Task<void> Preferences::setEmailFolderListWidth(std::optional<int> width)
{
    return setStoredSize(kFolderListWidth, m_emailFolderListWidth, width);
}

QCoro::Task<void> Preferences::setEmailSelectedFolderListWidth(std::optional<int> width)
{
    return setStoredSize(kSelectedFolderListWidth, m_emailSelectedFolderListWidth, width);
}

QCoro::Task<void> Preferences::setEmailComposeWindowWidth(std::optional<int> width)
{
    return setStoredSize(kComposeWidth, m_emailComposeWindowWidth, width);
}

QCoro::Task<void> Preferences::setEmailComposeWindowHeight(std::optional<int> height)
{
    return setStoredSize(kComposeHeight, m_emailComposeWindowHeight, height);
}

QCoro::Task<void> Preferences::setEmailComposeWindowMaximized(bool flag)
{
    // Like the stored sizes, an unchanged state causes no store call.
    if (flag == m_emailComposeWindowMaximized)
        co_return;
    co_await setAndStore(kComposeMaximized, m_emailComposeWindowMaximized, flag, flag, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setEmailShowCc(bool flag)
{
    // Cc and Bcc go straight to setAndStore, so an equal flag is stored again, and no signal is
    // emitted for either of them.
    return setAndStore(kShowCc, m_emailShowCc, flag, flag, SettingKind::boolean);
}

QCoro::Task<void> Preferences::setEmailShowBcc(bool flag)
{
    return setAndStore(kShowBcc, m_emailShowBcc, flag, flag, SettingKind::boolean);
}

} // namespace mervanta
