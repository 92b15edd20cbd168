#pragma once

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"
#include "api/settings/setting_key.h"
#include "app/core/app_language_preference.h"
#include "app/core/audio_api.h"
#include "app/core/auto_download_settings.h"
#include "app/core/email_bullet_style.h"
#include "app/core/email_numbering_style.h"
#include "app/core/launch_at_startup_option.h"
#include "app/core/ordered_json_map.h"
#include "app/core/pin_lock_type.h"
#include "app/core/setting_kind.h"
#include "app/core/theme_mode.h"
#include "app/core/timeout_options.h"
#include "app/input/engine/text_replacement.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace mervanta {

// The user's preferences. The values live in the session's encrypted
// settings store, one typed value per "settings." key; the interface
// language alone lives in the file "language_preference.txt" of the
// application support folder.
//
// Until the first load the values hold their defaults. The load
// (loadThemeFromSecureStorage) reads every key in a fixed order and opens
// the two live call-routing subscriptions; teardown cancels them. Setters
// log "setting_changed" where the preference is one the user changes, then
// set the value and store it. Preferences that views follow are
// Q_PROPERTYs; enumerations are given to QML by their index.
//
// Names: one getter per value; a plain setX always stores; setXValue only
// sets the held value (and signals it), for the load and for pages that
// store the value themselves.
//
// The PIN and the kill code are secrets: the store and this object hold
// only the stored form made by SecretHash (the length, then an Argon2id
// hash), never the text; the empty value means none is set.
class Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY pinChanged)
    Q_PROPERTY(int pinLength READ pinLength NOTIFY pinChanged)
    Q_PROPERTY(bool killCodeSet READ killCodeSet NOTIFY killCodeChanged)
    Q_PROPERTY(bool minimizeToTray READ minimizeToTray NOTIFY minimizeToTrayChanged)
    Q_PROPERTY(QString launchAtStartup READ launchAtStartup NOTIFY launchAtStartupChanged)
    Q_PROPERTY(bool spellCheck READ getSpellCheck NOTIFY spellCheckChanged)
    Q_PROPERTY(bool autoCapitalize READ getAutoCapitalize NOTIFY autoCapitalizeChanged)
    Q_PROPERTY(int textReplacementCount READ textReplacementCount NOTIFY textReplacementsChanged)
    Q_PROPERTY(bool autoUpdateAutoCheck READ getAutoUpdateAutoCheck NOTIFY autoUpdateAutoCheckChanged)
    Q_PROPERTY(bool autoUpdateAutoCheckOnBoot READ autoUpdateAutoCheckOnBoot NOTIFY autoUpdateAutoCheckOnBootChanged)
    Q_PROPERTY(bool enableCrashReporting READ crashReporting NOTIFY crashReportingChanged)
    Q_PROPERTY(int callTimeout READ callTimeout NOTIFY callTimeoutChanged)
    Q_PROPERTY(int srtpPortMin READ srtpPortMin NOTIFY srtpPortMinChanged)
    Q_PROPERTY(int srtpPortMax READ srtpPortMax NOTIFY srtpPortMaxChanged)
    Q_PROPERTY(int audioApi READ audioApiIndex NOTIFY audioApiChanged)
    Q_PROPERTY(QVariant stunList READ stunListVariant NOTIFY stunListChanged)
    Q_PROPERTY(QVariant turnList READ turnListVariant NOTIFY turnListChanged)
    Q_PROPERTY(int themeMode READ themeModeIndex NOTIFY themeModeChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(int languagePreference READ languageIndex NOTIFY languageChanged)
    Q_PROPERTY(bool isMessagingTextBoxExpanded READ isMessagingTextBoxExpanded NOTIFY isMessagingTextBoxExpandedChanged)
    Q_PROPERTY(QVariant emailFont READ emailFontVariant NOTIFY emailFontChanged)
    Q_PROPERTY(int emailTextSize READ getEmailTextSize NOTIFY emailTextSizeChanged)
    Q_PROPERTY(int emailTextBulletStyle READ emailTextBulletStyleIndex NOTIFY emailTextBulletStyleChanged)
    Q_PROPERTY(int emailNumberingStyle READ emailNumberingStyleIndex NOTIFY emailNumberingStyleChanged)
    Q_PROPERTY(bool emailGroupByThread READ getEmailGroupByThread NOTIFY emailGroupByThreadChanged)

public:
    // What the setters reach beyond the store: launch at login, the
    // updater's start entry and the export folder. None until the program's
    // start-up puts the platform's forms in place (tests put their own);
    // a missing one is skipped.
    struct Integrations {
        // Turns launch at login on or off for the option.
        std::function<QCoro::Task<void>(LaunchAtStartupOption)> applyLaunchAtStartup;
        // Brings the login registration in line with the loaded option
        // once a session's preferences are loaded.
        std::function<QCoro::Task<void>(LaunchAtStartupOption)> syncLaunchAtStartup;
        // Writes or removes the updater's start entry after the preference
        // "check at every start" changed.
        std::function<void()> updateUpdaterRegistry;
        // Creates the export folder when it is missing; never fails.
        std::function<QCoro::Task<void>(QString)> ensureDirectoryExists;
    };

    // The 59 keys, in the order in which the load reads them.
    static const QList<const char*>& keyNames();
    // The language file's name in the application support folder.
    static constexpr const char* languageFileName = "language_preference.txt";

    explicit Preferences(QObject* parent = nullptr);
    ~Preferences() override;

    void setIntegrations(Integrations integrations);
    const Integrations& integrations() const { return m_integrations; }
    // The language file's folder; the platform's application support folder
    // unless set.
    void setLanguageFileFolder(const QString& folder) { m_languageFolder = folder; }
    QString languageFilePath() const;

    // ---- Loading and the session -------------------------------------

    // Reads every preference from `storage` in table order (the language
    // file between the text size and the message box flag), keeps the keys
    // and the store for the session and opens the two live call-routing
    // subscriptions. A value missing where the application has no default
    // of its own, a stored value of the wrong kind or a decimal text that is
    // no number ends the load with the error; the values read until then
    // stay. The subscriptions are open from the moment they are made, also
    // when a later row fails: cancelSubscriptions() closes them.
    QCoro::Task<void> loadThemeFromSecureStorage(SettingsStorage storage);
    // Cancels the call-routing subscriptions and forgets them.
    void cancelSubscriptions();
    // At the session's end: cancels the subscriptions, resets the secure
    // keyboard's languages and forgets the store. The values read stay until
    // the next load.
    void teardown();
    // Whether a session's store is held (between a load and teardown).
    bool hasStore() const { return m_storage.has_value(); }
    // The key made at the last load for a "settings." name; none before the
    // first load or for a name outside the table.
    std::optional<SettingKey> settingKey(const QString& name) const;

    // ---- Storage functions ---------------------------------------------

    // The value of one key as the kind's type (QString, qlonglong, bool,
    // double, QStringList), or an invalid QVariant for none (a stored
    // null). A stored value of another kind fails. Needs a held store.
    QCoro::Task<QVariant> getKeyValue(SettingKey key, SettingKind kind);
    // Stores one value by kind: text and int give null for an invalid
    // QVariant, a double is stored as its decimal text ("1.0"), a list as
    // its texts. Completes when the store has taken it; when the store
    // refuses the value for the key, nothing is written. Needs a held store.
    QCoro::Task<void> saveToSecureStorage(SettingKey key, QVariant value, SettingKind kind);
    // The same for a key of the table given by its name.
    QCoro::Task<void> saveToSecureStorage(QString keyName, QVariant value, SettingKind kind);
    // The store value a kind gives for `value`.
    static SettingValue settingValueOf(const QVariant& value, SettingKind kind);

    // ---- Attachments (rows 1-7) -------------------------------------------
    bool exportAttachmentConfirmationRequired() const { return m_exportAttachmentConfirmationRequired; }
    QCoro::Task<void> setExportAttachmentConfirmationRequired(bool flag);
    const std::optional<QString>& exportLocation() const { return m_exportLocation; }
    // Whether the user set the export folder: false while it is the store's
    // default.
    bool exportLocationChosen() const { return m_exportLocationChosen; }
    QCoro::Task<void> setExportLocation(std::optional<QString> path);
    AutoDownloadSettings autoDownloadVoiceNotes() const { return m_autoDownloadVoiceNotes; }
    AutoDownloadSettings autoDownloadImages() const { return m_autoDownloadImages; }
    AutoDownloadSettings autoDownloadVideos() const { return m_autoDownloadVideos; }
    AutoDownloadSettings autoDownloadAudio() const { return m_autoDownloadAudio; }
    AutoDownloadSettings autoDownloadDocuments() const { return m_autoDownloadDocuments; }
    QCoro::Task<void> setAutoDownloadVoiceNotes(AutoDownloadSettings value);
    QCoro::Task<void> setAutoDownloadImages(AutoDownloadSettings value);
    QCoro::Task<void> setAutoDownloadVideos(AutoDownloadSettings value);
    QCoro::Task<void> setAutoDownloadAudio(AutoDownloadSettings value);
    QCoro::Task<void> setAutoDownloadDocuments(AutoDownloadSettings value);

    // ---- Desktop (rows 8-10) ------------------------------------------------
    bool dragDropConfirmation() const { return m_dragDropConfirmation; }
    QCoro::Task<void> setDragDropConfirmation(bool flag);
    bool minimizeToTray() const { return m_minimizeToTray; }
    // Logs, sets the observable, stores.
    QCoro::Task<void> setMinimizeToTray(bool flag);
    // Sets the observable only.
    void setMinimizeToTrayValue(bool on);
    // The stored text of the launch option.
    const QString& launchAtStartup() const { return m_launchAtStartup; }
    LaunchAtStartupOption getLaunchAtStartup() const;
    // Sets and stores the option's stored form, then turns launch at login
    // on or off.
    QCoro::Task<void> setLaunchAtStartup(LaunchAtStartupOption option);

    // ---- Spelling (rows 11-13) ----------------------------------------------
    // The preferences page sets these and stores the value itself.
    bool getSpellCheck() const { return m_spellCheck; }
    void setSpellCheckValue(bool on);
    bool getAutoCapitalize() const { return m_autoCapitalize; }
    void setAutoCapitalizeValue(bool on);
    // Lower-cased typed word → replacement, in insertion order.
    const TextReplacementTable& textReplacements() const { return m_textReplacements; }
    int textReplacementCount() const { return int(m_textReplacements.size()); }
    // Nothing when equal to the table held; otherwise takes a copy and,
    // while a session's store is held, logs and stores the flat list.
    QCoro::Task<void> setTextReplacements(TextReplacementTable table);
    QCoro::Task<void> addTextReplacement(QString word, QString replacement, bool allowCaseOnly = false);
    QCoro::Task<void> editTextReplacement(QString oldWord, QString newWord, QString replacement);
    QCoro::Task<void> removeTextReplacement(QString word);
    QCoro::Task<void> clearTextReplacements();

    // ---- PIN lock (rows 14-20) ----------------------------------------------
    // The PIN's stored form (see SecretHash), empty when no PIN is set.
    const QString& pin() const { return m_pin; }
    bool pinSet() const { return !m_pin.isEmpty(); }
    // The PIN's length as kept beside its hash; 0 when none is set.
    int pinLength() const;
    // Sets the held stored form (no hashing, no store).
    void setPinValue(const QString& storedForm);
    // Hashes `pin` off the GUI thread, holds the stored form and stores it;
    // the empty text removes the PIN.
    QCoro::Task<void> savePin(QString pin);
    // Whether `candidate` is the PIN whose hash is held.
    QCoro::Task<bool> verifyPin(QString candidate) const;
    const QString& killCode() const { return m_killCode; }
    bool killCodeSet() const { return !m_killCode.isEmpty(); }
    int killCodeLength() const;
    void setKillCodeValue(const QString& storedForm);
    QCoro::Task<void> saveKillCode(QString killCode);
    QCoro::Task<bool> verifyKillCode(QString candidate) const;
    PinLockType pinLockType() const { return m_pinLockType; }
    void setPinLockTypeValue(PinLockType type) { m_pinLockType = type; }
    bool requiredForCalls() const { return m_requiredForCalls; }
    void setRequiredForCallsValue(bool on) { m_requiredForCalls = on; }
    TimeoutOptions lockTimeout() const { return m_lockTimeout; }
    void setLockTimeoutValue(TimeoutOptions timeout) { m_lockTimeout = timeout; }
    bool clearDBLockout() const { return m_clearDBLockout; }
    void setClearDBLockoutValue(bool on) { m_clearDBLockout = on; }
    bool lockedOut() const { return m_lockedOut; }
    // Sets the flag and stores true. Nothing sets it back.
    QCoro::Task<void> setLockedOut();

    // ---- Notifications, connection, keyboard (rows 21-26) ---------------------
    bool enableMessageNotifications() const { return m_enableMessageNotifications; }
    QCoro::Task<void> setEnableMessageNotifications(bool flag);
    bool getConnectionOnline() const { return !m_connectionOfflineMode; }
    QCoro::Task<void> setConnectionOnline(bool online);
    bool secureKeyboard() const { return m_secureKeyboard; }
    QCoro::Task<void> setSecureKeyboard(bool flag);
    const std::optional<QString>& secureKeyboardSelectedLanguage() const { return m_secureKeyboardSelectedLanguage; }
    const QStringList& secureKeyboardAllowedLanguages() const { return m_secureKeyboardAllowedLanguages; }
    // `language`: a layout code, or none to follow `appLanguage`. A layout
    // that stops being the one in use joins the allowed list.
    QCoro::Task<void> setSecureKeyboardSelectedLanguage(std::optional<QString> language, QString appLanguage);
    QCoro::Task<void> setSecureKeyboardAllowedLanguages(QStringList languages);

    // ---- Updates and troubleshooting (rows 28-31) -----------------------------
    bool getAutoUpdateAutoCheck() const { return m_autoUpdateAutoCheck; }
    QCoro::Task<void> setAutoUpdateAutoCheck(bool flag);
    bool autoUpdateAutoCheckOnBoot() const { return m_autoUpdateAutoCheckOnBoot; }
    // Logs, sets, stores, then updates the updater's start entry.
    QCoro::Task<void> setAutoUpdateAutoCheckOnBoot(bool flag);
    // Sets the observable only.
    void setAutoUpdateAutoCheckOnBootValue(bool on);
    // The preferences page sets it and stores the value itself.
    bool crashReporting() const { return m_crashReporting; }
    void setCrashReportingValue(bool on);
    bool lowBandwidthMode() const { return m_lowBandwidthMode; }
    QCoro::Task<void> setLowBandwidthMode(bool flag);

    // ---- Calls (rows 33-40) ---------------------------------------------------
    // The pages set these and store the values themselves.
    int callTimeout() const { return m_callTimeout; }
    void setCallTimeoutValue(int ms);
    int srtpPortMin() const { return m_srtpPortMin; }
    void setSrtpPortMinValue(int port);
    int srtpPortMax() const { return m_srtpPortMax; }
    void setSrtpPortMaxValue(int port);
    AudioApi audioApi() const { return m_audioApi; }
    const std::optional<QStringList>& stunList() const { return m_stunList; }
    const std::optional<QStringList>& turnList() const { return m_turnList; }
    QCoro::Task<void> enableStun();
    QCoro::Task<void> disableStun();
    QCoro::Task<void> enableTurn();
    QCoro::Task<void> disableTurn();
    // Both keys back to the store's defaults in one write, STUN first, then
    // both lists read again.
    QCoro::Task<void> resetStunTurnToDefaults();
    // Set the observable lists only (the call routing page stores them).
    void setStunListValue(std::optional<QStringList> list);
    void setTurnListValue(std::optional<QStringList> list);

    // ---- Look (rows 41-43 and the language file) ------------------------------
    ThemeMode themeMode() const { return m_themeMode; }
    // Logs, sets, stores by name without waiting for the store.
    void setThemeMode(ThemeMode mode);
    // Sets the observable only.
    void setThemeModeValue(ThemeMode mode);
    double textScale() const { return m_textScale; }
    // Logs (old and new as decimal text), sets, stores without waiting.
    void setTextScale(double scale);
    // Sets the observable only.
    void setTextScaleValue(double scale);
    AppLanguagePreference language() const { return m_language; }
    // Logs, sets, writes the language file without waiting.
    void setLanguage(AppLanguagePreference preference);
    // Sets the observable only.
    void setLanguageValue(AppLanguagePreference language);
    bool isMessagingTextBoxExpanded() const { return m_isMessagingTextBoxExpanded; }
    QCoro::Task<void> setIsMessagingTextBoxExpanded(bool flag);

    // ---- Mail (rows 44-59) ------------------------------------------------------
    bool emailShowFolderList() const { return m_emailShowFolderList; }
    QCoro::Task<void> setEmailShowFolderList(bool flag);
    const std::optional<QString>& emailSignature() const { return m_emailSignature; }
    QCoro::Task<void> setEmailSignature(std::optional<QString> signature);
    bool emailAddSignature() const { return m_emailAddSignature; }
    QCoro::Task<void> setEmailAddSignature(bool flag);
    const std::optional<QString>& getEmailFont() const { return m_emailFont; }
    QCoro::Task<void> setEmailFont(std::optional<QString> font);
    int getEmailTextSize() const { return m_emailTextSize; }
    QCoro::Task<void> setEmailTextSize(int size);
    EmailBulletStyle getEmailTextBulletStyle() const { return m_emailTextBulletStyle; }
    QCoro::Task<void> setEmailTextBulletStyle(EmailBulletStyle style);
    EmailNumberingStyle getEmailNumberingStyle() const { return m_emailNumberingStyle; }
    QCoro::Task<void> setEmailNumberingStyle(EmailNumberingStyle style);
    bool getEmailGroupByThread() const { return m_emailGroupByThread; }
    QCoro::Task<void> setEmailGroupByThread(bool flag);
    bool emailShowFormatting() const { return m_emailShowFormatting; }
    std::optional<int> emailFolderListWidth() const { return m_emailFolderListWidth; }
    std::optional<int> emailSelectedFolderListWidth() const { return m_emailSelectedFolderListWidth; }
    std::optional<int> emailComposeWindowWidth() const { return m_emailComposeWindowWidth; }
    std::optional<int> emailComposeWindowHeight() const { return m_emailComposeWindowHeight; }
    bool emailComposeWindowMaximized() const { return m_emailComposeWindowMaximized; }
    // These six store only when the value differs from the one held.
    QCoro::Task<void> setEmailShowFormatting(bool flag);
    QCoro::Task<void> setEmailFolderListWidth(std::optional<int> width);
    QCoro::Task<void> setEmailSelectedFolderListWidth(std::optional<int> width);
    QCoro::Task<void> setEmailComposeWindowWidth(std::optional<int> width);
    QCoro::Task<void> setEmailComposeWindowHeight(std::optional<int> height);
    QCoro::Task<void> setEmailComposeWindowMaximized(bool flag);
    bool emailShowCc() const { return m_emailShowCc; }
    QCoro::Task<void> setEmailShowCc(bool flag);
    bool emailShowBcc() const { return m_emailShowBcc; }
    QCoro::Task<void> setEmailShowBcc(bool flag);

    // Back to the values before the first load, without logging or storing
    // (tests only).
    void resetForTest();

signals:
    // The keyboard languages changed: the stored choice was loaded or set,
    // or the session ended (then no selected and no allowed languages). The
    // secure keyboard follows them.
    void secureKeyboardLanguagesChanged(const std::optional<QString>& selected, const QStringList& allowed);
    void pinChanged();
    void killCodeChanged();
    void minimizeToTrayChanged();
    void launchAtStartupChanged();
    void spellCheckChanged();
    void autoCapitalizeChanged();
    void textReplacementsChanged();
    void autoUpdateAutoCheckChanged();
    void autoUpdateAutoCheckOnBootChanged();
    void crashReportingChanged();
    void callTimeoutChanged();
    void srtpPortMinChanged();
    void srtpPortMaxChanged();
    void audioApiChanged();
    void stunListChanged();
    void turnListChanged();
    void themeModeChanged();
    void textScaleChanged();
    void languageChanged();
    void isMessagingTextBoxExpandedChanged();
    void emailFontChanged();
    void emailTextSizeChanged();
    void emailTextBulletStyleChanged();
    void emailNumberingStyleChanged();
    void emailGroupByThreadChanged();

private:
    const SettingsStorage& storage() const;
    SettingKey keyOf(int row) const;
    QCoro::Task<void> store(int row, QVariant value, SettingKind kind);
    // The body of the setters that store: logs the change as the setting
    // `logName` (none: not logged), sets `field`, signalling `changed` when
    // one is given and the value differs, then stores `stored`, the value's
    // stored form, in the row.
    template <typename T>
    QCoro::Task<void> setAndStore(int row, T& field, T value, QVariant stored, SettingKind kind,
                                  const char* logName = nullptr, void (Preferences::*changed)() = nullptr);
    void storeDetached(int row, QVariant value, SettingKind kind);
    void logChange(const QString& setting, const QVariant& newValue,
                   const std::optional<QVariant>& oldValue = std::nullopt) const;
    QCoro::Task<QVariant> read(int row, SettingKind kind);
    // A row's value (as read) and whether it is the store's default.
    struct RowValue {
        QVariant value;
        bool isDefault = false;
    };
    QCoro::Task<RowValue> readRow(int row, SettingKind kind);
    QCoro::Task<QVariant> readRequired(int row, SettingKind kind);
    QCoro::Task<void> loadRows();
    // The parts of loadRows, each a group of rows read in the store's order.
    QCoro::Task<void> loadExportRows();
    QCoro::Task<void> loadInputRows();
    QCoro::Task<void> loadLockRows();
    QCoro::Task<void> loadPrivacyRows();
    QCoro::Task<void> loadUpdateRows();
    QCoro::Task<void> loadCallRows();
    QCoro::Task<void> loadAppearanceRows();
    QCoro::Task<void> loadMailRows();
    QCoro::Task<QString> upgradeSecret(int row, QString stored);
    void followCallRouting(int row);
    void setCallRoutingList(int row, const SettingValue& value);
    QCoro::Task<void> writeReset(int row);
    // Writes one operation to the settings store and waits for it; nothing for none.
    QCoro::Task<void> writeOne(std::optional<StoreSettingOperation> operation);
    QCoro::Task<void> enableCallRouting(int row);
    QCoro::Task<void> disableCallRouting(int row);
    AutoDownloadSettings& autoDownloadField(int row);
    QCoro::Task<void> setAutoDownload(int row, AutoDownloadSettings value);
    // Stores a size only when it differs from the one held.
    QCoro::Task<void> setStoredSize(int row, std::optional<int>& field, std::optional<int> size);
    void pushKeyboardLanguages();

    void setLaunchAtStartupValue(const QString& text);
    void setAutoUpdateAutoCheckValue(bool on);
    void setAudioApiValue(AudioApi api);
    void setIsMessagingTextBoxExpandedValue(bool on);
    void setEmailFontValue(std::optional<QString> font);
    void setEmailTextSizeValue(int size);
    void setEmailTextBulletStyleValue(EmailBulletStyle style);
    void setEmailNumberingStyleValue(EmailNumberingStyle style);
    void setEmailGroupByThreadValue(bool on);
    void setTextReplacementsValue(TextReplacementTable table);

    int themeModeIndex() const { return int(m_themeMode); }
    int languageIndex() const { return int(m_language); }
    int audioApiIndex() const { return int(m_audioApi); }
    int emailTextBulletStyleIndex() const { return int(m_emailTextBulletStyle); }
    int emailNumberingStyleIndex() const { return int(m_emailNumberingStyle); }
    QVariant stunListVariant() const;
    QVariant turnListVariant() const;
    QVariant emailFontVariant() const;

    Integrations m_integrations;
    QString m_languageFolder;
    std::optional<SettingsStorage> m_storage;
    QList<SettingKey> m_keys;
    std::vector<StreamSubscription> m_subscriptions;

    bool m_exportAttachmentConfirmationRequired = true;
    std::optional<QString> m_exportLocation;
    bool m_exportLocationChosen = false;
    AutoDownloadSettings m_autoDownloadVoiceNotes = AutoDownloadSettings::never;
    AutoDownloadSettings m_autoDownloadImages = AutoDownloadSettings::never;
    AutoDownloadSettings m_autoDownloadVideos = AutoDownloadSettings::never;
    AutoDownloadSettings m_autoDownloadAudio = AutoDownloadSettings::never;
    AutoDownloadSettings m_autoDownloadDocuments = AutoDownloadSettings::never;
    bool m_dragDropConfirmation = true;
    bool m_minimizeToTray = true;
    QString m_launchAtStartup = QStringLiteral("system_tray");
    bool m_spellCheck = true;
    bool m_autoCapitalize = true;
    TextReplacementTable m_textReplacements;
    QString m_pin;
    PinLockType m_pinLockType = PinLockType::fourDigits;
    QString m_killCode;
    bool m_requiredForCalls = false;
    TimeoutOptions m_lockTimeout = TimeoutOptions::immediately;
    bool m_clearDBLockout = false;
    bool m_lockedOut = false;
    bool m_enableMessageNotifications = true;
    bool m_connectionOfflineMode = false;
    bool m_secureKeyboard = false;
    std::optional<QString> m_secureKeyboardSelectedLanguage;
    QStringList m_secureKeyboardAllowedLanguages;
    bool m_autoUpdateAutoCheck = true;
    bool m_autoUpdateAutoCheckOnBoot = true;
    bool m_crashReporting = false;
    bool m_lowBandwidthMode = false;
    int m_callTimeout = 0;
    int m_srtpPortMin = 0;
    int m_srtpPortMax = 0;
    AudioApi m_audioApi = AudioApi::autoDetect;
    std::optional<QStringList> m_stunList;
    std::optional<QStringList> m_turnList;
    ThemeMode m_themeMode = ThemeMode::light;
    double m_textScale = 1.0;
    AppLanguagePreference m_language = AppLanguagePreference::system;
    bool m_isMessagingTextBoxExpanded = false;
    bool m_emailShowFolderList = true;
    std::optional<QString> m_emailSignature;
    bool m_emailAddSignature = false;
    std::optional<QString> m_emailFont;
    int m_emailTextSize = 16;
    EmailBulletStyle m_emailTextBulletStyle = EmailBulletStyle::circle;
    EmailNumberingStyle m_emailNumberingStyle = EmailNumberingStyle::numberDot;
    bool m_emailGroupByThread = true;
    bool m_emailShowFormatting = false;
    std::optional<int> m_emailFolderListWidth;
    std::optional<int> m_emailSelectedFolderListWidth;
    std::optional<int> m_emailComposeWindowWidth;
    std::optional<int> m_emailComposeWindowHeight;
    bool m_emailComposeWindowMaximized = false;
    bool m_emailShowCc = false;
    bool m_emailShowBcc = false;
};

} // namespace mervanta
