/*
 * Maps an address field's contents to a selection of contacts, lets the user change it, and maps
 * the result back to addresses. pickMailRecipients drives this: it fills a ParticipantList, hands
 * it to a dialog or a page depending on the window's width, and then reads the same list back,
 * since the picker changes it in place. MailWindowPicker supplies those surfaces for a window,
 * falling back on one process-wide dialog set through installMailPickerDialog. The suggestion
 * dialog is a separate path with its own QML and its own id set. These are coroutines, so windows,
 * stores and lists may vanish during a wait and are held by QPointer.
 */
#include "app/mail/engine/mail_recipient_picker.h"

#include "api/async/completer.h"
#include "app/mail/states/mail_picker_dialog_state.h"
#include "app/routing/app_router.h"
#include "app/widgets/participant_list.h"
#include "app/widgets/picker_share_view.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace mervanta {

QCoro::Task<bool> MailPickerContext::showSuggestionDialog(QList<MailSuggestion>, std::shared_ptr<QSet<QString>>)
{
    co_return false;
}

namespace {

// The contact picker's mode for choosing contacts.
constexpr int kSelectionTypeContact = 1;

} // namespace

namespace mail_recipient_picker_detail {

// A function-local static is built on first use, so installing works at any point of start-up. It
// holds an empty function until then, which showDialog tests for.
MailPickerDialog& installedDialog()
{
    static MailPickerDialog dialog;
    return dialog;
}

} // namespace mail_recipient_picker_detail

void installMailPickerDialog(MailPickerDialog dialog)
{
    mail_recipient_picker_detail::installedDialog() = std::move(dialog);
}

MailWindowPicker::MailWindowPicker(QPointer<QWindow> window, QPointer<AppRouter> router)
    : m_window(std::move(window)), m_router(std::move(router))
{
}

qreal MailWindowPicker::windowWidth() const
{
    // A window that is gone counts as width 0, below the dialog limit, so pickMailRecipients takes
    // the page.
    return m_window ? qreal(m_window->width()) : 0;
}

QCoro::Task<bool> MailWindowPicker::showDialog(QPointer<ParticipantList> selection)
{
    if (dialog)
        co_return co_await dialog(std::move(selection));
    // A copy: the installed one may be replaced while this one is open.
    const MailPickerDialog installed = mail_recipient_picker_detail::installedDialog();
    if (installed)
        co_return co_await installed(m_window, std::move(selection));
    // With no dialog at all, the page stands in; leaving it without confirming gives none, which
    // counts as false here.
    const std::optional<bool> changed = co_await pushRoute(std::move(selection));
    co_return changed.value_or(false);
}

QCoro::Task<bool> MailWindowPicker::showSuggestionDialog(QList<MailSuggestion> suggestions,
                                                         std::shared_ptr<QSet<QString>> selection)
{
    auto* window = qobject_cast<QQuickWindow*>(m_window.data());
    QQuickItem* content = window ? window->contentItem() : nullptr;
    // A window not created by a QML engine has none to report, so its first content item is asked
    // instead.
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine && content && !content->childItems().isEmpty())
        engine = qmlEngine(content->childItems().constFirst());
    if (!engine)
        co_return false;
    // The state has no parent until the dialog exists, so the failure branch below must delete it
    // by hand.
    auto* picker = new MailPickerDialogState(std::move(suggestions), std::move(selection));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Mervanta/Mail/qml/MailPickerDialog.qml")));
    QObject* made = component.isReady()
                        ? component.createWithInitialProperties(
                              {{QStringLiteral("picker"), QVariant::fromValue(picker)},
                               {QStringLiteral("parent"), QVariant::fromValue(content)}})
                        : nullptr;
    if (!made) {
        for (const QQmlError& error : component.errors())
            qWarning().noquote() << error.toString();
        delete picker;
        co_return false;
    }
    // The dialog now owns the state: destroying the dialog destroys the state, whose destroyed
    // signal ends the wait with false.
    picker->setParent(made);
    QPointer<QObject> dialog(made);
    // Answered once: by the user, or false when the dialog goes first.
    auto answer = Completer<bool>::create();
    QObject::connect(picker, &MailPickerDialogState::answered, picker, [answer](bool confirmed) { answer->complete(confirmed); });
    QObject::connect(picker, &QObject::destroyed, [answer] { answer->complete(false); });
    QMetaObject::invokeMethod(made, "open");
    const bool confirmed = co_await answer->wait();
    // The dialog may already have gone during the wait, for instance with its window.
    if (dialog)
        dialog->deleteLater();
    co_return confirmed;
}

QCoro::Task<std::optional<bool>> MailWindowPicker::pushRoute(QPointer<ParticipantList> selection)
{
    co_return co_await PickerShareView::pickInto(m_router, std::move(selection), kSelectionTypeContact, false,
                                                 QStringLiteral("/select-participants"));
}

QCoro::Task<std::optional<QStringList>> pickMailRecipients(std::shared_ptr<MailPickerContext> context,
                                                           QStringList addresses, QPointer<MailStore> store)
{
    if (!store || !context)
        co_return std::nullopt;
    // Noted before the first wait and compared after each one: a different number means the
    // store's session is no longer the one the addresses came from.
    const int generation = store->generation();
    QPointer<MailDirectory> directory = &store->directory();
    const auto uidTextOf = [&directory](const QString& address) -> std::optional<QString> {
        if (const MailDirectoryContact* contact = directory->contactFor(address))
            return directory->uidText(contact->uid);
        return std::nullopt;
    };

    // Two addresses of one contact give a single entry, and an address of no contact gives none.
    QStringList preselection;
    for (const QString& address : addresses) {
        const std::optional<QString> text = uidTextOf(address);
        if (text && !preselection.contains(*text))
            preselection.append(*text);
    }
    // The list outlives this call while a page may still read it.
    QPointer<ParticipantList> selection = new ParticipantList;
    selection->setUids(preselection);
    bool confirmed = false;
    // At 720 the dialog opens, at 719 the page.
    if (context->windowWidth() >= kMailPickerDialogWidth) {
        confirmed = co_await context->showDialog(selection);
    } else {
        const std::optional<bool> changed = co_await context->pushRoute(selection);
        confirmed = changed.value_or(false);
    }
    const QStringList selected = selection ? selection->uids() : QStringList();
    if (selection)
        selection->deleteLater();
    if (!confirmed || !store || !directory || store->generation() != generation)
        co_return std::nullopt;
    // Order does not count: X, Y against Y, X is unchanged.
    const bool unchanged = selected.size() == preselection.size()
        && std::all_of(selected.begin(), selected.end(),
                       [&](const QString& text) { return preselection.contains(text); });
    if (unchanged)
        co_return std::nullopt;

    // With a of contact X, b of no contact and c of contact Y, a selection of Y and Z keeps b and
    // c, and only Z is looked up below.
    QStringList kept;
    QStringList keptUids;
    for (const QString& address : addresses) {
        const std::optional<QString> text = uidTextOf(address);
        if (!text || selected.contains(*text)) {
            kept.append(address);
            if (text)
                keptUids.append(*text);
        }
    }
    QStringList added;
    for (const QString& text : selected) {
        // This contact is already present under the address the field held, which may not be its
        // main alias.
        if (keptUids.contains(text))
            continue;
        const std::optional<Uid> uid = directory->uidFromText(text);
        if (!uid)
            continue;
        const std::optional<MailDirectoryContact> contact = co_await store->contactFor(*uid);
        if (!store || !directory || store->generation() != generation)
            co_return std::nullopt;
        if (!contact)
            continue;
        if (contact->group) {
            try {
                const QStringList members = co_await store->groupMembers(*contact);
                added.append(members);
            } catch (...) {
                // A group whose members cannot be read adds nothing.
            }
            // Checked after a failed read too, since the session may have ended during that wait.
            if (!store || !directory || store->generation() != generation)
                co_return std::nullopt;
        } else {
            directory->registerContact(*contact);
            added.append(contact->mainAlias);
        }
    }
    co_return directory->mergeAddresses(kept, added);
}

} // namespace mervanta
