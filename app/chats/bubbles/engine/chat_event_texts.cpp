/*
 * Turns the numeric kinds of group events and call end reasons into localized lines, icon names
 * and a success flag for the chat's QML. The two text methods first call watchLanguage(), which
 * ties the calling binding to the language, and then read the catalogue. The icon and the flag
 * depend on the number alone, so they are static and watch nothing.
 */
#include "app/chats/bubbles/engine/chat_event_texts.h"

#include "api/calls/call_end_reason.h"
#include "app/l10n/localization_scope.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QQmlEngine>

namespace mervanta {

// Follows the localization scope of the object's engine and passes its changes to m_languageWatch.
// An object without a QML engine follows no scope, but the capture still takes place. The
// const_cast is needed because the const text methods call this, while follow() is given a
// non-const receiver.
void ChatEventTexts::watchLanguage() const
{
    if (QQmlEngine* engine = qmlEngine(this)) {
        auto* self = const_cast<ChatEventTexts*>(this);
        m_scope.follow(LocalizationScope::ofEngine(engine), self, [self] { self->m_languageWatch.notify(); });
    }
    m_languageWatch.capture(this);
}

QString ChatEventTexts::groupEventText(int event, int permission, bool hasSender, const QString& name) const
{
    watchLanguage();
    const auto l10n = onboardingCatalogue(this);
    const QString shown = name.isEmpty() ? QStringLiteral("unknown") : name;
    switch (event) {
    case MemberJoined: return l10n->member_added_group(shown);
    case PermissionChanged:
        // Permission 0 gives the admin line, and every other number the line for a lost admin
        // role.
        return permission == 0 ? l10n->member_now_admin(shown) : l10n->member_no_longer_admin(shown);
    case MemberLeft: return l10n->member_left_group(shown);
    case GroupCreated: return l10n->group_created();
    case GroupDeleted: return l10n->group_deleted();
    // Without a sender the conference lines use a wording that names nobody, so `shown` goes
    // unused.
    case JoinedConference: return hasSender ? l10n->member_joined_conference(shown) : l10n->conference_joined();
    case LeftConference: return hasSender ? l10n->member_left_conference(shown) : l10n->conference_left();
    // QML passes a plain number, so a kind outside the enum gives an empty line.
    default: return QString();
    }
}

QString ChatEventTexts::callRecordText(int endReason) const
{
    watchLanguage();
    const auto l10n = onboardingCatalogue(this);
    // Negative numbers are dealt with before the cast, as they stand for a running call and not
    // for an end reason.
    if (endReason < 0)
        return l10n->callRecordOngoing();
    switch (static_cast<CallEndReason>(endReason)) {
    case CallEndReason::hangup: return l10n->callRecordSuccessful();
    case CallEndReason::missed: return l10n->callRecordMissed();
    case CallEndReason::noAnswer: return l10n->noAnswer();
    case CallEndReason::contactUnavailable: return l10n->contactUnavailable();
    case CallEndReason::networkError: return l10n->callRecordFailed();
    case CallEndReason::busy: return l10n->callRecordBusy();
    case CallEndReason::rejected: return l10n->callRecordRejected();
    case CallEndReason::canceled: return l10n->callRecordCancelled();
    }
    // Reached by a number that matches no case above, since the switch has no default.
    return QString();
}

// Coarser than the text: missed and noAnswer share an icon, as do rejected and canceled. An
// unknown number gives the failed icon, although callRecordText() gives it an empty text.
QString ChatEventTexts::callRecordIcon(int endReason)
{
    if (endReason < 0)
        return QStringLiteral("call_state_successful");
    switch (static_cast<CallEndReason>(endReason)) {
    case CallEndReason::hangup: return QStringLiteral("call_state_successful");
    case CallEndReason::missed:
    case CallEndReason::noAnswer: return QStringLiteral("call_state_no_answer");
    case CallEndReason::contactUnavailable: return QStringLiteral("call_state_contact_unavailable");
    case CallEndReason::networkError: return QStringLiteral("call_state_failed");
    case CallEndReason::busy: return QStringLiteral("call_state_busy");
    case CallEndReason::rejected:
    case CallEndReason::canceled: return QStringLiteral("call_state_cancelled");
    }
    return QStringLiteral("call_state_failed");
}

bool ChatEventTexts::callRecordSuccessful(int endReason)
{
    return endReason < 0 || static_cast<CallEndReason>(endReason) == CallEndReason::hangup;
}

} // namespace mervanta

#include "moc_chat_event_texts.cpp"
