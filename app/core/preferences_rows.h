/*
 * Numbers the preference rows and converts between optionals and QVariant, where an invalid
 * QVariant stands for "no value" in both directions. The load uses the conversions to fill
 * optional fields, and the setters use them to build what is stored.
 */
#pragma once

// The rows of the preference table and the value conversions the parts of
// Preferences share (its load, its setters and its observable values).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace mervanta::theme_rows {

// The rows of the preference table, numbered as the load reads them.
enum Row : int {
    // Numbering starts at 1, while the key names are indexed from 0. A row inserted here shifts
    // all later ones, so the key names must change with it.
    kExportConfirmation = 1,
    kExportLocation,
    // The five automatic download rows must stay together and in this order, since they are looped
    // over and used as an array offset.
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
    // Rows start at 1, so the last row is also the count, 59.
    kRowCount = kShowBcc,
};

inline QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

inline QVariant optionalInt(const std::optional<int>& number)
{
    // Widened to the 64-bit type that intOf reads back.
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

inline std::optional<QString> textOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

inline std::optional<int> intOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    return int(value.toLongLong());
}

inline std::optional<QStringList> listOf(const QVariant& value)
{
    // An empty list is still a value; only an invalid QVariant gives nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toStringList();
}

} // namespace mervanta::theme_rows
