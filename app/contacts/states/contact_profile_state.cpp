/*
 * Holds the values shown on a contact's profile page and carries out its actions. setContact()
 * replaces the identity values together and emits contactChanged a single time, which also
 * refreshes the badge derived from the fingerprint. clearConversation() runs a coroutine around
 * the function given to setClearConversation() and ends in cleared or clearFailed.
 */
#include "app/contacts/states/contact_profile_state.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "app/core/log_service.h"
#include "app/utils/contact_aliases.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QPointer>

namespace mervanta {

QString profilePanelTitle(const QString& title)
{
    return title.toUpper();
}

ContactProfileState::ContactProfileState(QObject* parent) : QObject(parent) {}

void ContactProfileState::setContact(const QString& display, const QStringList& aliases,
                                     const std::optional<QString>& fingerprint, bool muted)
{
    m_display = display;
    m_username = getContactUsername(aliases).value_or(QString());
    m_email = getContactEmail(aliases).value_or(QString());
    m_fingerprint = fingerprint;
    m_muted = muted;
    emit contactChanged();
}

QColor ContactProfileState::badgeColor(const QColor& primary) const
{
    // The grey carries its alpha in the top byte: 0xFF81807F is opaque with red 129, green 128 and
    // blue 127. fromRgba() keeps that byte.
    return keysAvailable() ? primary : QColor::fromRgba(badgeGrey);
}

void ContactProfileState::setPrimaryColour(const QColor& colour)
{
    if (colour == m_primaryColour)
        return;
    m_primaryColour = colour;
    emit contactChanged();
}

void ContactProfileState::copyToClipboard(const QString& text) const
{
    QGuiApplication::clipboard()->setText(text);
}

void ContactProfileState::openCryptoLevel()
{
    LogService::instance().logEvent(QStringLiteral("crypto_level_tapped"), LogCategory::userAction,
                                    QStringLiteral("contact_profile"));
    emit navigate(QStringLiteral("/crypto-level"));
}

void ContactProfileState::clearConversation()
{
    DetachedTask::start(runClear());
}

QCoro::Task<void> ContactProfileState::runClear()
{
    QPointer<ContactProfileState> self(this);
    LogService::instance().logEvent(QStringLiteral("clear_conversation"), LogCategory::messageEvent, m_screenName);
    // Copied into the coroutine so that the function stays alive if this object is destroyed
    // during the wait.
    const std::function<QCoro::Task<void>()> clear = m_clear;
    QString error;
    bool failed = false;
    try {
        if (clear)
            co_await clear();
    } catch (...) {
        // An exception from the clearing ends here as text instead of leaving the detached task;
        // it is reported below only if the object still exists.
        failed = true;
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failed)
        emit self->clearFailed(error);
    else
        emit self->cleared();
}

} // namespace mervanta

#include "moc_contact_profile_state.cpp"
