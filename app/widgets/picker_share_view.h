#pragma once

// Sharing contacts from a contact screen: the contact picker is pushed in
// its mode for choosing conversations ("/contacts/group/select-participants",
// mode contact, groups shown, nothing chosen yet) and its answer awaited.
// Leaving the picker without Done answers nothing.

#include "app/services/contact_share_view.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace mervanta {

class AppRouter;

// Settles once: with the picker's Done (whether the list changed), or with
// nothing when its page goes first.
class PickerShareWait : public QObject {
    Q_OBJECT
public:
    std::optional<bool> changed;

    void finish(std::optional<bool> result)
    {
        if (m_settled)
            return;
        m_settled = true;
        changed = result;
        emit settled();
    }

signals:
    void settled();

private:
    bool m_settled = false;
};

class PickerShareView : public ContactShareView {
public:
    // `screen` is the view sharing: while it lives the view counts as shown.
    PickerShareView(QPointer<QObject> screen, QPointer<AppRouter> router);

    bool isShown() const override { return !m_screen.isNull(); }
    QCoro::Task<std::optional<Selection>> selectParticipants() override;
    void go(const QString& location) override;

private:
    QPointer<QObject> m_screen;
    QPointer<AppRouter> m_router;
};

} // namespace mervanta
