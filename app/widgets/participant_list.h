#pragma once

// The uids a caller hands to the contact picker: one list shared between
// the caller and the picker, which ticks and unticks rows by changing it in
// place. Uids are kept in their text form, in the order they were added.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class ParticipantList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList uids READ uids WRITE setUids NOTIFY uidsChanged)
    Q_PROPERTY(int count READ count NOTIFY uidsChanged)

public:
    explicit ParticipantList(QObject* parent = nullptr);

    QStringList uids() const { return m_uids; }
    void setUids(const QStringList& uids);
    int count() const { return int(m_uids.size()); }

    Q_INVOKABLE bool contains(const QString& uid) const { return m_uids.contains(uid); }
    // Adds the uid (once) when `selected`, else removes it.
    Q_INVOKABLE void setSelected(const QString& uid, bool selected);

signals:
    void uidsChanged();

private:
    QStringList m_uids;
};

} // namespace mervanta
