#pragma once

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;

// Asks the server, through the core library, whether a user name or an
// e-mail address is still free. It owns the busy state that the step's
// continue button follows and reports a taken alias or a failed check as a
// failure sheet. A new check replaces the running one, whose answers are no
// longer heard; destroying the checker cancels its subscription.
class AliasAvailabilityChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a sign-up step")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AliasAvailabilityChecker(QObject* parent = nullptr);
    ~AliasAvailabilityChecker() override;

    bool busy() const { return m_busy; }

    // `alias` is already trimmed; `onAvailable` runs once the alias is free.
    void check(const QString& alias, const QString& serverUrl, std::shared_ptr<const AppLocalizations> texts,
               std::function<void()> onAvailable, bool isEmail = false);

signals:
    void busyChanged();
    // The failure sheet's text.
    void failed(const QString& message);

private:
    void setBusy(bool on);

    bool m_busy = false;
    std::optional<UserAliasAvailability> m_handle;
    StreamSubscription m_subscription;
};

} // namespace mervanta
