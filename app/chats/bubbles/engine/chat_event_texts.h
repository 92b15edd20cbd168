#pragma once

#include "app/l10n/qml_language_watch.h"
#include "app/widgets/followed_localization_scope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The texts and looks of the chat's call records and group events, in the
// language of the engine the views run in. A binding that reads a text
// re-evaluates when that language changes, so lines drawn before a change
// of language follow it.
class ChatEventTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    // Group events, in the order of their kinds.
    enum GroupEvent { MemberJoined, PermissionChanged, MemberLeft, GroupCreated, GroupDeleted, JoinedConference,
                      LeftConference };
    Q_ENUM(GroupEvent)

    explicit ChatEventTexts(QObject* parent = nullptr) : QObject(parent) {}

    // A group event's line. `name` is the member's (for conference events
    // the sender's) current name: "unknown" while none is known.
    // `permission` 0 is admin, 1 user.
    Q_INVOKABLE QString groupEventText(int event, int permission, bool hasSender, const QString& name) const;

    // Call records by end reason (-1: the call goes on).
    Q_INVOKABLE QString callRecordText(int endReason) const;
    Q_INVOKABLE static QString callRecordIcon(int endReason);
    // Green (true) for a call that goes on or was hung up, red otherwise.
    Q_INVOKABLE static bool callRecordSuccessful(int endReason);
    Q_INVOKABLE static bool callRecordShowsDuration(int endReason) { return callRecordSuccessful(endReason); }

private:
    // Subscribes the binding being evaluated to the language of this
    // object's engine.
    void watchLanguage() const;

    mutable QmlLanguageWatch m_languageWatch;
    mutable FollowedLocalizationScope m_scope;
};

} // namespace mervanta
