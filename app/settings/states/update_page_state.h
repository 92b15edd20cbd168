#pragma once

#include "app/platform/update_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace mervanta {

class AppLocalizations;
class Preferences;

// The update page: one check for a newer version each time the page opens,
// the installed version, the two automatic-update preferences, and the
// buttons that start the external updater. When the updater cannot start
// (on this platform it is not available) the failure sheet says so.
class UpdatePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY resultChanged)
    // The UpdateCheckResult's index (0 update available, 1 up to date,
    // 2 error); -1 while checking.
    Q_PROPERTY(int result READ result NOTIFY resultChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool autoCheck READ autoCheck NOTIFY autoCheckChanged)
    Q_PROPERTY(bool autoCheckOnBoot READ autoCheckOnBoot NOTIFY autoCheckOnBootChanged)

public:
    static constexpr const char* screenName = "update_page";

    explicit UpdatePageState(QObject* parent = nullptr);
    UpdatePageState(Preferences& preferences, std::shared_ptr<UpdateService> updater, QString version,
                    QObject* parent = nullptr);

    // The updater that pages made from QML use instead of this platform's
    // (a test's fake); nullptr goes back to the platform's.
    static void setUpdaterForTest(std::shared_ptr<UpdateService> updater);

    // Shows the failure sheet with its text (the result sheets unless set).
    void setFailureSheet(std::function<void(const QString&)> show) { m_showFailure = std::move(show); }

    bool checking() const { return m_checking; }
    int result() const { return m_result; }
    const QString& version() const { return m_version; }
    bool autoCheck() const;
    bool autoCheckOnBoot() const;

    // Starts the check (not waited for); its answer is dropped when the
    // page has gone meanwhile.
    Q_INVOKABLE void check();
    // "Download Update": logs the tap, then starts the updater.
    Q_INVOKABLE void downloadUpdate();
    // "Check for Updates": starts the updater.
    Q_INVOKABLE void startUpdater();
    Q_INVOKABLE void setAutoCheck(bool on);
    Q_INVOKABLE void setAutoCheckOnBoot(bool on);

signals:
    void resultChanged();
    void autoCheckChanged();
    void autoCheckOnBootChanged();

private:
    QPointer<Preferences> m_preferences;
    std::shared_ptr<UpdateService> m_updater;
    QString m_version;
    std::function<void(const QString&)> m_showFailure;
    bool m_checking = true;
    int m_result = -1;
};

} // namespace mervanta
