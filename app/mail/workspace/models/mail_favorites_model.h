#pragma once

// The favourites strip's list: the user's favourite contacts as the core
// library lists them (its contact list filtered to favourites), read once
// subscribed and again at every new snapshot; a row per contact, in the
// list's order, each read from its own stream. Nothing is listed while the
// first snapshot has not come or when it is empty.

#include "api/async/stream_subscription.h"
#include "app/mail/engine/mail_directory.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class MailCoreAccess;
struct MailContactSnapshot;

class MailFavoritesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { DisplayRole = Qt::UserRole + 1, AliasRole, UidRole };

    // The store's core access by default; tests give their own.
    explicit MailFavoritesModel(QObject* parent = nullptr);
    MailFavoritesModel(std::shared_ptr<MailCoreAccess> access, QObject* parent = nullptr);
    ~MailFavoritesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_contacts.size()); }

    // The contact of a row, as the favourite card shows it.
    std::optional<MailDirectoryContact> contactAt(int row) const;

signals:
    void countChanged();

private:
    void subscribe();
    QCoro::Task<void> read(MailContactSnapshot snapshot, int generation);

    std::shared_ptr<MailCoreAccess> m_access;
    StreamSubscription m_subscription;
    QList<MailDirectoryContact> m_contacts;
    int m_generation = 0;
};

} // namespace mervanta
