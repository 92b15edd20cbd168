#pragma once

// What the add-contact screen and the scanned card's confirmation share:
// running the shared add step (resolve, add when new, open the profile)
// with the busy mark around it, failures announced for the failure sheet
// and the profile's route announced for the view to go to.

#include "app/services/add_contact.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class AddContactScreenState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AddContactScreenState(QObject* parent = nullptr);
    ~AddContactScreenState() override;

    bool busy() const { return m_busy; }

signals:
    void busyChanged();
    // The failure sheet with this text.
    void failure(const QString& message);
    // The current route is to be replaced by this location.
    void replaceRoute(const QString& location);

protected:
    // Runs the shared add step with `alias` (unless one runs already): busy
    // while it runs, every failure announced, the profile's route announced
    // when the contact was found while the screen is still shown. Answers
    // whether the contact was found; nothing when the screen went meanwhile
    // or a run was already going.
    QCoro::Task<std::optional<bool>> runAddContact(ResolveAndAddContact resolve, QString alias);

private:
    class View;
    void setBusy(bool busy);

    bool m_busy = false;
    std::shared_ptr<View> m_view;
};

} // namespace mervanta
