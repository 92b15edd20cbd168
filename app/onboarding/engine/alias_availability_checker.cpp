/*
 * Checks an alias over a stream of answers from the core library. A check takes a handle for the
 * server, turns busy on, gives the handle the alias and listens; the first answer other than
 * pending turns busy off and ends in either the caller's callback or the failure signal. A missing
 * handle, an exception and a stream error all end in the same server error text.
 */
#include "app/onboarding/engine/alias_availability_checker.h"

#include "api/app/app.h"
#include "api/app/user_alias_availability_calls.h"
#include "app_localizations.h"

#include <QPointer>

namespace mervanta {

AliasAvailabilityChecker::AliasAvailabilityChecker(QObject* parent)
    : QObject(parent)
{
}

AliasAvailabilityChecker::~AliasAvailabilityChecker() = default;

void AliasAvailabilityChecker::setBusy(bool on)
{
    // A second check started while one runs leaves busy on, so no signal goes out without a
    // change.
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

void AliasAvailabilityChecker::check(const QString& alias, const QString& serverUrl,
                                     std::shared_ptr<const AppLocalizations> texts, std::function<void()> onAvailable,
                                     bool isEmail)
{
    const QString serverError = texts->serverError();
    try {
        std::optional<UserAliasAvailability> handle = App::aliasAvailability(serverUrl);
        if (!handle) {
            setBusy(false);
            emit failed(serverError);
            return;
        }
        setBusy(true);
        m_handle = std::move(handle);
        UserAliasAvailabilityCalls::setAlias(*m_handle, alias);
        m_subscription.cancel();
        // Answers may arrive after this call returns, when the checker may be gone, so both
        // callbacks look at this guard first. They capture finished strings and need no catalogue.
        QPointer<AliasAvailabilityChecker> self(this);
        const QString conflict = isEmail ? texts->profileEmailConflict() : texts->profileIdConflict();
        m_subscription = UserAliasAvailabilityCalls::stream(*m_handle).listen(
            [self, onAvailable = std::move(onAvailable), conflict, serverError](UserAliasAvailabilityProcess item) {
                if (!self)
                    return;
                switch (item) {
                case UserAliasAvailabilityProcess::pending:
                    return;
                case UserAliasAvailabilityProcess::available:
                    // Busy goes off before the callback, so code that reads it from there finds
                    // the check finished.
                    self->setBusy(false);
                    onAvailable();
                    return;
                case UserAliasAvailabilityProcess::unavailable:
                    self->setBusy(false);
                    emit self->failed(conflict);
                    return;
                case UserAliasAvailabilityProcess::ioError:
                case UserAliasAvailabilityProcess::serverError:
                    break;
                }
                self->setBusy(false);
                emit self->failed(serverError);
            },
            [self, serverError](std::exception_ptr) {
                if (!self)
                    return;
                self->setBusy(false);
                emit self->failed(serverError);
            });
    } catch (const std::exception&) {
        // A core call that fails is a check that failed: the user may try again.
        m_subscription.cancel();
        setBusy(false);
        emit failed(serverError);
    }
}

} // namespace mervanta

#include "moc_alias_availability_checker.cpp"
