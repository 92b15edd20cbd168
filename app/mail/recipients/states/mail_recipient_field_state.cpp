/*
 * Keeps the chips and the typed input of one address field in step with the text of a
 * MailAddressController. Edits change the chips or the input and then call sync, which writes the
 * joined text to the controller. A text change from elsewhere arrives through restore, which
 * splits it into chips again, and m_syncing keeps the first path from setting off the second.
 * Suggestions and group members come from coroutines, which check after waiting that the field
 * still exists.
 */
#include "app/mail/recipients/states/mail_recipient_field_state.h"

#include "api/async/detached_task.h"
#include "app/mail/engine/mail_compose_link.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/recipients/engine/mail_recipient_address.h"
#include "app/mail/recipients/states/mail_address_controller.h"
#include "app/widgets/engine_context.h"

#include <QQmlEngine>
#include <QRegularExpression>

namespace mervanta {

MailRecipientFieldState::MailRecipientFieldState(QObject* parent) : QObject(parent) {}

void MailRecipientFieldState::setController(MailAddressController* controller)
{
    if (m_controller == controller)
        return;
    // Cuts every connection from the old controller to this field, so its later changes no longer
    // reach restore.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        connect(m_controller, &MailAddressController::textChanged, this, &MailRecipientFieldState::restore);
        // The chips start from the controller's text, without the focus.
        setChips(mailAddressList(m_controller->text()));
        replaceInput(QString());
    }
    emit controllerChanged();
}

void MailRecipientFieldState::setLink(QObject* link)
{
    if (m_link == link)
        return;
    m_link = link;
    emit linkChanged();
}

void MailRecipientFieldState::setDirectory(MailDirectory* directory)
{
    m_directory = directory;
}

// Tries the directory set on the field, then the link's, then the engine context's. Null is a
// possible result, and the callers here have an answer for it.
MailDirectory* MailRecipientFieldState::directory() const
{
    if (m_directory)
        return m_directory;
    // The link's directory names the recipients the same way in every
    // window: the mail store's in the main window, the snapshot of it in a
    // pop-out window.
    if (auto* link = qobject_cast<MailComposeLink*>(m_link.data())) {
        if (MailDirectory* known = link->directory())
            return known;
    }
    if (QQmlEngine* engine = qmlEngine(this)) {
        if (EngineContext* context = EngineContext::of(engine))
            return &MailDirectory::of(*context);
    }
    return nullptr;
}

QVariantList MailRecipientFieldState::suggestions() const
{
    QVariantList rows;
    rows.reserve(m_suggestions.size());
    for (const MailSuggestion& suggestion : m_suggestions) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), suggestion.id},
            {QStringLiteral("alias"), suggestion.alias},
            {QStringLiteral("title"), suggestion.nickname.value_or(suggestion.display)},
            {QStringLiteral("display"), suggestion.display},
            {QStringLiteral("group"), suggestion.group},
            {QStringLiteral("own"), !suggestion.group && isOwn(suggestion.alias)},
        });
    }
    return rows;
}

void MailRecipientFieldState::setChips(const QStringList& chips)
{
    if (m_chips == chips)
        return;
    m_chips = chips;
    emit chipsChanged();
}

// inputReplaced is emitted even when the text stays the same, while inputChanged marks a real
// change. Plain typing emits only inputChanged, so a listener can tell the two apart.
void MailRecipientFieldState::replaceInput(const QString& text)
{
    const bool changed = m_input != text;
    m_input = text;
    if (changed)
        emit inputChanged();
    emit inputReplaced();
}

void MailRecipientFieldState::sync()
{
    if (!m_controller)
        return;
    // setText emits textChanged before it returns. Without the flag, restore would run at once,
    // turn the half-typed input into chips and empty the input.
    m_syncing = true;
    m_controller->setText((m_chips + mailAddressList(m_input)).join(QStringLiteral(", ")));
    m_syncing = false;
}

// The controller's text does not tell which part was still being typed, so all its addresses
// become chips and the input is emptied.
void MailRecipientFieldState::restore()
{
    if (m_syncing || !m_controller)
        return;
    setChips(mailAddressList(m_controller->text()));
    replaceInput(QString());
    if (!m_controller->remote())
        emit focusRequested();
}

// Everything before the last comma or semicolon goes to the chips, and the rest stays as input.
// For "ann,bob; ca", mailAddressList gets "ann, bob" and the input becomes "ca".
void MailRecipientFieldState::type(const QString& text)
{
    static const QRegularExpression separator(QStringLiteral("[,;]"));
    const QStringList pieces = text.split(separator);
    if (pieces.size() > 1) {
        const QStringList before = pieces.mid(0, pieces.size() - 1);
        setChips(m_chips + mailAddressList(before.join(QStringLiteral(", "))));
        QString last = pieces.last();
        qsizetype start = 0;
        // Only leading blanks are dropped. Trailing ones stay, as more text may follow them.
        while (start < last.size() && last.at(start).isSpace())
            ++start;
        replaceInput(last.mid(start));
    } else if (m_input != text) {
        m_input = text;
        emit inputChanged();
    }
    sync();
}

void MailRecipientFieldState::commit()
{
    if (m_input.trimmed().isEmpty())
        return;
    setChips(m_chips + mailAddressList(m_input));
    replaceInput(QString());
    sync();
}

void MailRecipientFieldState::removeAt(int index)
{
    if (index < 0 || index >= m_chips.size())
        return;
    QStringList chips = m_chips;
    chips.removeAt(index);
    setChips(chips);
    sync();
}

void MailRecipientFieldState::remove(const QString& address)
{
    // indexOf gives -1 for an address that is not a chip, which removeAt ignores.
    removeAt(int(m_chips.indexOf(address)));
}

void MailRecipientFieldState::editAt(int index)
{
    // Pending input becomes chips first, because replaceInput below would overwrite it. Those
    // chips join at the end, so the index still means the same chip, and its range is checked
    // against the longer list.
    commit();
    if (index < 0 || index >= m_chips.size())
        return;
    const QString address = m_chips.at(index);
    QStringList chips = m_chips;
    chips.removeAt(index);
    setChips(chips);
    replaceInput(address);
    sync();
    emit focusRequested();
}

bool MailRecipientFieldState::canAccept(QObject* source) const
{
    // The cast gives null for a null source or another type of object, so both are refused.
    return source != this && qobject_cast<MailRecipientFieldState*>(source);
}

bool MailRecipientFieldState::acceptDrop(const QString& address, QObject* source)
{
    if (!canAccept(source) || address.trimmed().isEmpty())
        return false;
    // Merging keeps an address that is already here from being added again. The source field is
    // not changed by this call.
    setChips(mailMergeAddresses(directory(), m_chips, {address}));
    sync();
    return true;
}

void MailRecipientFieldState::requestSuggestions()
{
    DetachedTask::start(fetchSuggestions(m_input));
}

// The query is taken by value, so it lives in the coroutine across the waits while m_input goes on
// changing.
QCoro::Task<void> MailRecipientFieldState::fetchSuggestions(QString query)
{
    // Each call takes the next number, and only the holder of the newest may publish. If request 1
    // answers after request 2 has begun, its number no longer matches and the answer is dropped. A
    // blank query takes a number too, so it also cancels earlier requests.
    const int request = ++m_suggestionRequest;
    QPointer<MailRecipientFieldState> self(this);
    QList<MailSuggestion> found;
    if (query.trimmed().isEmpty()) {
        // Nothing typed: no list.
    } else if (suggestionSource) {
        found = co_await suggestionSource(query, m_chips);
    } else if (auto* link = qobject_cast<MailComposeLink*>(m_link.data())) {
        found = co_await link->suggestions(query, m_chips);
    }
    // A later request or the field's end makes this answer stale.
    if (!self || request != m_suggestionRequest)
        co_return;
    if (found == m_suggestions)
        co_return;
    m_suggestions = found;
    emit suggestionsChanged();
}

void MailRecipientFieldState::choose(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return;
    // Copied, because clearing the list destroys the element.
    const MailSuggestion chosen = m_suggestions.at(index);
    m_suggestions.clear();
    emit suggestionsChanged();
    if (chosen.group) {
        // The typed query goes away at once, while the members join whenever the expansion ends.
        replaceInput(QString());
        sync();
        DetachedTask::start(addGroup(chosen));
        return;
    }
    // A single contact passes through the input, so commit makes its chip in the same way as for
    // typed text.
    replaceInput(chosen.alias);
    commit();
}

QCoro::Task<void> MailRecipientFieldState::addGroup(MailSuggestion group)
{
    QPointer<MailRecipientFieldState> self(this);
    QStringList members;
    // choose does not wait for this task and could not act on an exception, so it ends here with
    // the chips unchanged.
    try {
        if (groupExpander) {
            members = co_await groupExpander(group);
        } else if (auto* link = qobject_cast<MailComposeLink*>(m_link.data())) {
            members = co_await link->expandGroup(group);
        }
    } catch (...) {
        // A failed expansion adds nothing and shows nothing.
        co_return;
    }
    if (!self || members.isEmpty())
        co_return;
    // m_chips is read after the wait, so edits made in the meantime are kept.
    setChips(mailMergeAddresses(directory(), m_chips, members));
    sync();
}

bool MailRecipientFieldState::isRecipient(const QString& address) const
{
    MailDirectory* known = directory();
    // Without a directory no address counts as a recipient or as the user's own, and chipLabel
    // returns the address itself.
    return known && isMailRecipient(*known, address);
}

bool MailRecipientFieldState::isOwn(const QString& address) const
{
    MailDirectory* known = directory();
    return known && known->isMe(address);
}

QString MailRecipientFieldState::chipLabel(const QString& address) const
{
    MailDirectory* known = directory();
    return known ? mailRecipientLabel(*known, address) : address;
}

} // namespace mervanta

#include "moc_mail_recipient_field_state.cpp"
