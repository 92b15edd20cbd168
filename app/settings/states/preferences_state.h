#pragma once

#include "app/core/launch_at_startup_option.h"
#include "app/routing/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace mervanta {

class Preferences;

// The preferences page: each row's value from the preferences and what a
// change does. Switches whose setter is awaited announce the value once it
// is stored (a failed write leaves the value, so the switch keeps it);
// spell checking, auto-capitalisation and crash reporting change at once
// and are stored without waiting. The Bluetooth and logging switches
// control nothing in this program, so the page shows them on and disabled.
class PreferencesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY changed)
    Q_PROPERTY(bool minimizeToTray READ minimizeToTray NOTIFY changed)
    Q_PROPERTY(int launchAtStartup READ launchAtStartup NOTIFY changed)
    Q_PROPERTY(bool lowBandwidthMode READ lowBandwidthMode NOTIFY changed)
    Q_PROPERTY(bool exportConfirmation READ exportConfirmation NOTIFY changed)
    Q_PROPERTY(bool dragDropConfirmation READ dragDropConfirmation NOTIFY changed)
    Q_PROPERTY(QString exportLocation READ exportLocation NOTIFY changed)
    Q_PROPERTY(bool spellCheck READ spellCheck NOTIFY changed)
    Q_PROPERTY(bool autoCapitalize READ autoCapitalize NOTIFY changed)
    Q_PROPERTY(bool crashReporting READ crashReporting NOTIFY changed)

public:
    static constexpr const char* screenName = "preferences";

    explicit PreferencesState(QObject* parent = nullptr);
    explicit PreferencesState(Preferences& preferences, QObject* parent = nullptr);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);

    double textScale() const;
    bool minimizeToTray() const;
    int launchAtStartup() const;
    bool lowBandwidthMode() const;
    bool exportConfirmation() const;
    bool dragDropConfirmation() const;
    QString exportLocation() const;
    bool spellCheck() const;
    bool autoCapitalize() const;
    bool crashReporting() const;

    // The text-size row's value: the scale's name, or the number itself
    // for a scale the dialog does not offer.
    Q_INVOKABLE QString fontSizeLabel() const;
    Q_INVOKABLE QString launchAtStartupLabel() const;

    Q_INVOKABLE void setMinimizeToTray(bool on);
    Q_INVOKABLE void setLowBandwidthMode(bool on);
    Q_INVOKABLE void setExportConfirmation(bool on);
    Q_INVOKABLE void setDragDropConfirmation(bool on);
    Q_INVOKABLE void setSpellCheck(bool on);
    Q_INVOKABLE void setAutoCapitalize(bool on);
    Q_INVOKABLE void setCrashReporting(bool on);

    Q_INVOKABLE void fontSizeTapped();
    Q_INVOKABLE void openAutoDownload();
    Q_INVOKABLE void openAutoCorrect();
    // The export folder dialog returned `path`: stores it and then asks
    // the page to offer moving the files of the old folder.
    Q_INVOKABLE void exportFolderChosen(const QString& path);

signals:
    void routerChanged();
    void changed();
    // The new folder is stored; the page offers the move.
    void moveOfferRequested(const QString& oldFolder, const QString& newFolder);

private:
    void awaitSetter(QCoro::Task<void> setter);
    void storeDetached(const char* key, bool value);

    QPointer<Preferences> m_preferences;
    QPointer<AppRouter> m_router;
};

// The text-size dialog: 0.8, 1.0 and 1.2, the selected one following the
// preference (none for another stored scale).
class FontSizeDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    static constexpr double scales[3] = {0.8, 1.0, 1.2};

    explicit FontSizeDialogState(QObject* parent = nullptr);
    explicit FontSizeDialogState(Preferences& preferences, QObject* parent = nullptr);

    // The index of the held scale among `scales`, -1 when it is none of them.
    int selectedIndex() const;
    // [{"value", "label"}]: the index into `scales` and the label in capitals.
    Q_INVOKABLE QVariantList choices() const;
    Q_INVOKABLE void choose(int index);

signals:
    void selectedIndexChanged();

private:
    QPointer<Preferences> m_preferences;
};

// The launch-at-startup dialog: the option loaded when it is shown, the
// user's pick (nothing stored), and the confirmation that stores the
// selected option and brings the launch-at-login entry in line.
class LaunchAtStartupDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The selected option's index; -1 before load().
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)

public:
    explicit LaunchAtStartupDialogState(QObject* parent = nullptr);
    explicit LaunchAtStartupDialogState(Preferences& preferences, QObject* parent = nullptr);

    int selected() const { return m_selected ? int(*m_selected) : -1; }
    // [{"value", "label"}] for disabled, system tray and enabled (value: the option).
    Q_INVOKABLE QVariantList choices() const;
    Q_INVOKABLE void load();
    Q_INVOKABLE void select(int option);
    // Logs and starts storing the selected option (not waited for).
    Q_INVOKABLE void confirm();

signals:
    void selectedChanged();

private:
    QPointer<Preferences> m_preferences;
    std::optional<LaunchAtStartupOption> m_selected;
};

} // namespace mervanta
