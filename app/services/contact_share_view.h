#pragma once

#include "api/contacts/uid.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// The screen from which contacts are shared: whether it is still shown, the
// participant picker it opens, and the navigation that may follow.
class ContactShareView {
public:
    // What the picker gave when the user confirmed: whether the selection
    // changed, and the identifiers chosen.
    struct Selection {
        bool changed = false;
        QList<Uid> uids;
    };

    virtual ~ContactShareView() = default;

    virtual bool isShown() const = 0;
    // Opens the participant picker ("/contacts/group/select-participants")
    // in its mode for choosing conversations to share contacts into, with
    // groups shown and nothing chosen yet; waits for it to close. Nothing
    // when it was closed without confirming.
    virtual QCoro::Task<std::optional<Selection>> selectParticipants() = 0;
    // Goes to a location of the router.
    virtual void go(const QString& location) = 0;
};

} // namespace mervanta
