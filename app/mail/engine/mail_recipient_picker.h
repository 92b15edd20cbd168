#pragma once

// The main window's recipient picker for the address fields: the contacts
// of the current addresses are preselected, the user changes the selection
// in a dialog (windows from 720 px wide) or on the participant selection
// page (narrower windows), and the addresses come back merged: addresses of
// no contact and of contacts still selected stay in order, newly selected
// people are added by main alias and newly selected groups by their
// members' aliases. An unchanged or cancelled selection answers nothing, so
// the field stays as it is.

#include "app/mail/engine/mail_store.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWindow>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

class AppRouter;
class ParticipantList;

// From this window width up the picker is a dialog.
inline constexpr qreal kMailPickerDialogWidth = 720;

// Where the picker shows itself.
class MailPickerContext {
public:
    virtual ~MailPickerContext() = default;
    // The width of the window the picker opens over, in logical pixels.
    virtual qreal windowWidth() const = 0;
    // The picker dialog over `selection`, which it changes in place: true
    // when the user confirmed.
    virtual QCoro::Task<bool> showDialog(QPointer<ParticipantList> selection) = 0;
    // The participant selection page over `selection` (contacts, groups
    // shown): whether the selection changed when the user confirmed, none
    // when the page was left otherwise.
    virtual QCoro::Task<std::optional<bool>> pushRoute(QPointer<ParticipantList> selection) = 0;
    // Whether the view that asked is still shown.
    virtual bool shown() const { return true; }
    // A pop-out window's picker over recipient suggestions: it toggles their
    // ids in `selection` in place and answers true when the user confirmed.
    // Where there is none, nothing is picked.
    virtual QCoro::Task<bool> showSuggestionDialog(QList<MailSuggestion> suggestions,
                                                   std::shared_ptr<QSet<QString>> selection);
};

// The dialog of window pickers that have no `dialog` of their own: the
// contacts over `window` for `selection`, true when the user confirmed. The
// shell installs the contacts dashboard's dialog.
using MailPickerDialog = std::function<QCoro::Task<bool>(QPointer<QWindow>, QPointer<ParticipantList>)>;
void installMailPickerDialog(MailPickerDialog dialog);

// The picker over a window of the application and its router. The dialog is
// whatever `dialog` opens, else the installed one; without either, windows
// of every width use the participant selection page.
class MailWindowPicker final : public MailPickerContext {
public:
    MailWindowPicker(QPointer<QWindow> window, QPointer<AppRouter> router);

    std::function<QCoro::Task<bool>(QPointer<ParticipantList>)> dialog;

    qreal windowWidth() const override;
    QCoro::Task<bool> showDialog(QPointer<ParticipantList> selection) override;
    QCoro::Task<std::optional<bool>> pushRoute(QPointer<ParticipantList> selection) override;
    // The pop-out window's picker dialog over the window's content.
    QCoro::Task<bool> showSuggestionDialog(QList<MailSuggestion> suggestions,
                                           std::shared_ptr<QSet<QString>> selection) override;

private:
    QPointer<QWindow> m_window;
    QPointer<AppRouter> m_router;
};

// The addresses after the user picked recipients for a field that holds
// `addresses`; none when the user cancelled, changed nothing, or the store's
// session ended meanwhile. Contacts are looked up and registered through
// `store`, which must be started.
QCoro::Task<std::optional<QStringList>> pickMailRecipients(std::shared_ptr<MailPickerContext> context,
                                                           QStringList addresses, QPointer<MailStore> store);

} // namespace mervanta
