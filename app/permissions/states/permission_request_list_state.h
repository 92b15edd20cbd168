#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The state of the list of the five permission rows: whether the media row
// asks for the storage permission instead of photos and videos, asked once
// when the list is made.
class PermissionRequestListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool useStorage READ useStorage NOTIFY useStorageChanged)
    // The media row's permissions by name: ["storage"] or ["photos", "videos"].
    Q_PROPERTY(QStringList mediaPermissions READ mediaPermissions NOTIFY useStorageChanged)

public:
    explicit PermissionRequestListState(QObject* parent = nullptr);

    bool useStorage() const { return m_useStorage; }
    QStringList mediaPermissions() const;

signals:
    void useStorageChanged();

private:
    QCoro::Task<void> askUseStorage();

    bool m_useStorage = false;
};

} // namespace mervanta
