#pragma once

// The user's own round avatar: the letter it shows without a picture, and
// the one thumbnail reference it holds for the user's uid (moved when the
// uid changes, given back when the avatar goes).

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class ThumbnailNotifier;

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
    // The held thumbnail's picture ("image://rgba/..."), empty while there
    // is none: the avatar shows the letter then.
    Q_PROPERTY(QUrl picture READ picture NOTIFY pictureChanged)

public:
    // Taking a uid's thumbnail reference (its observable picture) and
    // giving it back.
    struct Thumbnails {
        std::function<std::shared_ptr<ThumbnailNotifier>(const QString& uid)> acquire;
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
    QUrl picture() const;

    // Each user contact of the session.
    void onUserContact(const QString& uid, const std::optional<QString>& displayName, const QString& mainAlias);

signals:
    void letterChanged();
    void pictureChanged();

private:
    void hold(const QString& uid);

    std::optional<QString> m_initials;
    std::optional<QString> m_displayName;
    QString m_mainAlias;
    bool m_loaded = false;
    QString m_heldUid;
    Thumbnails m_thumbnails;
    std::shared_ptr<ThumbnailNotifier> m_thumbnail;
    QMetaObject::Connection m_thumbnailConnection;
    StreamSubscription m_userContact;
};

} // namespace mervanta
