#pragma once

// One contact or group followed by its uid on the session's write-only
// contact list (group members who are not the user's contacts too): its
// display name and the letter of its avatar, blank until its first
// snapshot, and the picture the session's thumbnail cache holds for it
// (one reference, given back when the uid changes or the state goes).

#include "api/async/stream_subscription.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace mervanta {

class ThumbnailNotifier;

class ContactByUidState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY contactChanged)
    Q_PROPERTY(QString display READ display NOTIFY contactChanged)
    // The display name's first character upper-cased; empty while blank.
    Q_PROPERTY(QString initial READ initial NOTIFY contactChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY contactChanged)
    // The picture ("image://rgba/..."), empty while there is none.
    Q_PROPERTY(QUrl picture READ picture NOTIFY pictureChanged)

public:
    explicit ContactByUidState(QObject* parent = nullptr);
    ~ContactByUidState() override;

    QString uid() const { return m_uid; }
    void setUid(const QString& uid);
    bool loaded() const { return m_loaded; }
    QString display() const { return m_display; }
    QString initial() const;
    bool isGroup() const { return m_isGroup; }
    QUrl picture() const;

    // A snapshot (from the stream, or from a test).
    void setContact(const QString& display, bool isGroup);

signals:
    void uidChanged();
    void contactChanged();
    void pictureChanged();

private:
    void releasePicture();

    QString m_uid;
    bool m_loaded = false;
    QString m_display;
    bool m_isGroup = false;
    StreamSubscription m_stream;
    QString m_heldUid;
    std::shared_ptr<ThumbnailNotifier> m_thumbnail;
    QMetaObject::Connection m_thumbnailConnection;
};

} // namespace mervanta
