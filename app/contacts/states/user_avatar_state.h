#pragma once

// The user's own round avatar: the letter it shows without a picture, and
// the one thumbnail reference it holds for the user's uid (moved when the
// uid changes, given back when the avatar goes).

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {

// The letter of a label: its first character upper-cased, "?" when empty.
// The label is the initials when given, else the display name when the
// profile has one, else the main alias.
QString userAvatarLetter(const std::optional<QString>& initials, const std::optional<QString>& displayName,
                         const QString& mainAlias);

class UserAvatarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A text, or undefined when not given.
    Q_PROPERTY(QVariant initials READ initials WRITE setInitials NOTIFY letterChanged)
    Q_PROPERTY(QString letter READ letter NOTIFY letterChanged)
    // False until the first user contact: the avatar takes no space.
    Q_PROPERTY(bool loaded READ loaded NOTIFY letterChanged)
    Q_PROPERTY(QString heldUid READ heldUid NOTIFY letterChanged)

public:
    // Taking and giving back a uid's thumbnail reference.
    struct Thumbnails {
        std::function<void(const QString& uid)> acquire;
        std::function<void(const QString& uid)> release;
    };

    explicit UserAvatarState(QObject* parent = nullptr);
    ~UserAvatarState() override;

    void setThumbnails(Thumbnails thumbnails) { m_thumbnails = std::move(thumbnails); }
    // Follows the signed-in session's user contact, holding its thumbnail
    // through CoreService.
    Q_INVOKABLE void start();

    QVariant initials() const { return m_initials ? QVariant(*m_initials) : QVariant(); }
    void setInitials(const QVariant& initials);
    QString letter() const;
    bool loaded() const { return m_loaded; }
    QString heldUid() const { return m_heldUid; }

    // Each user contact of the session.
    void onUserContact(const QString& uid, const std::optional<QString>& displayName, const QString& mainAlias);

signals:
    void letterChanged();

private:
    std::optional<QString> m_initials;
    std::optional<QString> m_displayName;
    QString m_mainAlias;
    bool m_loaded = false;
    QString m_heldUid;
    Thumbnails m_thumbnails;
    StreamSubscription m_userContact;
};

} // namespace mervanta
