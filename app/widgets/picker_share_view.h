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
class ParticipantList;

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
    // The picker opens in `selectionType` (1 contact, 2 forward).
    PickerShareView(QPointer<QObject> screen, QPointer<AppRouter> router, int selectionType = 1,
                    bool hideGroups = false);

    // The picker pushed on `router` (an AppRouter) in `selectionType`: the
    // chosen identifiers when confirmed, nothing when it was left.
    static QCoro::Task<std::optional<Selection>> pick(QPointer<QObject> router, int selectionType, bool hideGroups);
    // The picker pushed on `router` over the caller's own list, which it
    // changes in place: whether the list changed when the user confirmed,
    // nothing when the page was left otherwise. The list must outlive the
    // page (the caller keeps it). `path` is the picker's route: the contacts
    // branch's by default, or the root navigator's "/select-participants".
    static QCoro::Task<std::optional<bool>> pickInto(QPointer<AppRouter> router, QPointer<ParticipantList> participants,
                                                     int selectionType, bool hideGroups,
                                                     QString path = QStringLiteral("/contacts/group/select-participants"));

    bool isShown() const override { return !m_screen.isNull(); }
    QCoro::Task<std::optional<Selection>> selectParticipants() override;
    void go(const QString& location) override;

private:
    // `afterPage`, when given, is deleted once the picker's page has gone.
    static QCoro::Task<std::optional<bool>> pushPicker(QPointer<AppRouter> router,
                                                       QPointer<ParticipantList> participants, int selectionType,
                                                       bool hideGroups, QObject* afterPage, QString path);

    QPointer<QObject> m_screen;
    QPointer<AppRouter> m_router;
    int m_selectionType = 1;
    bool m_hideGroups = false;
};

} // namespace mervanta
