/*
 * Keeps a compose window's copy of a draft in step with the main side over a window channel.
 * connect() installs the handler and loads a snapshot; from then on a local edit changes the copy,
 * tells the views and is posted, while handle() applies what the other side sends. Body edits
 * travel as deltas, and one that does not compose makes resync() fetch the fields, body and status
 * again. finish() ends the copy once, and the closed flag it sets turns later field and body edits
 * away.
 */
#include "app/mail/compose/engine/mail_compose_remote.h"

#include "api/async/detached_task.h"
#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_recipient_picker.h"
#include "app/platform/multi_window_facility.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <stdexcept>

namespace mervanta {

namespace mail_remote_detail {

QString compact(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A valid variant holding a null pointer, so that a map can carry an explicit null under a key
// instead of lacking the key.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

// True for an invalid variant, as a missing map key gives, and for an explicit null alike.
bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace mail_remote_detail

using mail_remote_detail::compact;
using mail_remote_detail::isNull;
using mail_remote_detail::nullValue;

MailComposeRemote::MailComposeRemote(std::shared_ptr<WindowChannel> channel, MailDirectory& directory, QObject* parent)
    : MailComposeLink(parent), m_channel(std::move(channel)), m_directory(&directory)
{
}

MailComposeRemote::~MailComposeRemote()
{
    // The channel is shared and may outlive this object. Only a proxy that connected has set a
    // handler, so only that one clears it.
    if (m_connected)
        m_channel->setHandler({});
}

// ----------------------------------------------------------------- requests

QCoro::Task<QVariant> MailComposeRemote::call(QString method, QVariant argument)
{
    // A proxy that never connected (the warm-up view's) sends nothing.
    if (!m_connected)
        co_return QVariant();
    // The local share keeps the channel alive through the wait even if this object goes meanwhile;
    // nothing after the wait touches a member.
    const std::shared_ptr<WindowChannel> channel = m_channel;
    try {
        QVariant answer = co_await channel->invoke(std::move(method), std::move(argument));
        co_return answer;
    } catch (...) {
        // A failed call looks like an empty answer, so callers test the answer's type instead of
        // catching.
        co_return QVariant();
    }
}

// Sends without waiting: the answer is dropped, and call() has already turned a failure into an
// empty one.
void MailComposeRemote::post(const QString& method, const QVariant& argument)
{
    DetachedTask::start(call(method, argument));
}

QCoro::Task<std::optional<QVariantMap>> MailComposeRemote::connect()
{
    QPointer<MailComposeRemote> self(this);
    // Must be set before the first call(), which sends nothing while it is false.
    m_connected = true;
    // Installed before "ready" goes out, so that a message arriving during the wait finds a
    // handler. It holds a QPointer because the channel can outlive this object; a late message
    // then gets an empty answer.
    m_channel->setHandler([self](QString method, QVariant argument) -> QCoro::Task<QVariant> {
        if (!self)
            co_return QVariant();
        co_return co_await self->handle(std::move(method), std::move(argument));
    });
    const QVariant answer = co_await call(QStringLiteral("ready"));
    // Without a usable snapshot the fields, body and status stay unloaded and no change is
    // signalled.
    if (!self || isNull(answer) || answer.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariantMap snapshot = answer.toMap();
    loadFields(snapshot.value(QStringLiteral("fields")).toMap());
    loadBody(snapshot.value(QStringLiteral("body")).toString());
    loadStatus(snapshot.value(QStringLiteral("status")).toMap());
    m_format = mailFormatFromJson(QJsonObject::fromVariantMap(snapshot.value(QStringLiteral("format")).toMap()));
    m_reply = snapshot.value(QStringLiteral("reply")).toBool();
    m_forward = snapshot.value(QStringLiteral("forward")).toBool();
    m_showCc = snapshot.value(QStringLiteral("showCc")).toBool();
    m_showBcc = snapshot.value(QStringLiteral("showBcc")).toBool();
    applyDirectory(snapshot.value(QStringLiteral("directory")).toString());
    // Marks and replacements go through their apply methods, because the plain setters would post
    // the values straight back to where they came from.
    applyMarks(snapshot.value(QStringLiteral("marks")).toBool());
    applyReplacements(snapshot.value(QStringLiteral("replacements")).toList());
    const QVariant scale = snapshot.value(QStringLiteral("scale"));
    // A missing, unreadable or non-positive scale becomes 1.0: 1.25 is taken as it is, 0 and -2
    // are not.
    m_textScale = scale.canConvert<double>() && scale.toDouble() > 0 ? scale.toDouble() : 1.0;
    const QVariant spellCheck = snapshot.value(QStringLiteral("spellCheck"));
    // A missing flag counts as on here and for the capitals below, whereas a missing "reply" or
    // "showCc" above reads as false.
    m_spellCheck = spellCheck.typeId() == QMetaType::Bool ? spellCheck.toBool() : true;
    const QVariant capitals = snapshot.value(QStringLiteral("autoCapitalize"));
    m_autoCapitalize = capitals.typeId() == QMetaType::Bool ? capitals.toBool() : true;
    setLocked(snapshot.value(QStringLiteral("locked")).toBool());
    setObscured(snapshot.value(QStringLiteral("obscured")).toBool());
    emit changed();
    co_return snapshot;
}

// ------------------------------------------------------------ loading state

void MailComposeRemote::loadFields(const QVariantMap& fields)
{
    // Replaces all four fields together: a key missing from the map empties its field. The caller
    // sends the signals.
    m_topic = fields.value(QStringLiteral("topic")).toString();
    m_to = fields.value(QStringLiteral("to")).toStringList();
    m_cc = fields.value(QStringLiteral("cc")).toStringList();
    m_bcc = fields.value(QStringLiteral("bcc")).toStringList();
}

// Text that is not a JSON array leaves the present body in place. As in loadFields(), signalling
// is left to the caller.
void MailComposeRemote::loadBody(const QString& text)
{
    const QJsonDocument body = QJsonDocument::fromJson(text.toUtf8());
    if (body.isArray())
        setBody(body.array());
}

void MailComposeRemote::loadStatus(const QVariantMap& status)
{
    m_saved = status.value(QStringLiteral("saved")).toBool();
    m_busy = status.value(QStringLiteral("busy")).toBool();
    const QVariant error = status.value(QStringLiteral("error"));
    const int index = error.toInt();
    // The error travels as the enum's number. A missing value would convert to 0 and pass the
    // range test, hence the separate null test; a number such as -1, or one beyond sendFailed,
    // clears the error.
    if (!isNull(error) && index >= 0 && index <= int(MailComposeError::sendFailed))
        m_error = MailComposeError(index);
    else
        m_error.reset();
    // The list is rebuilt from each status, so a status without attachments empties it; entries
    // that cannot be read are left out.
    m_attachments.clear();
    const QJsonArray attachments =
        QJsonDocument::fromJson(status.value(QStringLiteral("attachments")).toString().toUtf8()).array();
    for (const QJsonValue& value : attachments) {
        if (const std::optional<MailAttachment> attachment = mailAttachmentFromJson(value.toObject()))
            m_attachments.append(*attachment);
    }
}

void MailComposeRemote::applyDirectory(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject() || !m_directory)
        return;
    // Kept for suggestions() and pickRecipients(). Text that is not a JSON object never gets here,
    // so the earlier suggestions stay in use.
    m_directorySuggestions = m_directory->applySnapshot(document.object());
}

void MailComposeRemote::setLocked(bool on)
{
    if (on == m_locked)
        return;
    m_locked = on;
    emit lockedChanged();
}

void MailComposeRemote::setObscured(bool on)
{
    if (on == m_obscured)
        return;
    m_obscured = on;
    emit obscuredChanged();
}

void MailComposeRemote::setMarks(bool on)
{
    if (on == m_marks)
        return;
    m_marks = on;
    emit marksChanged();
    // Only a change made in this window is posted. While applyMarks() runs, the value came from
    // the main side and must not be echoed.
    if (!m_applyingMarks && !m_closed && m_connected)
        post(QStringLiteral("marks"), on);
}

// The flag needs to cover only this one call, since setMarks() decides about posting before it
// returns.
void MailComposeRemote::applyMarks(bool on)
{
    m_applyingMarks = true;
    setMarks(on);
    m_applyingMarks = false;
}

void MailComposeRemote::setReplacements(const TextReplacementTable& table)
{
    if (table == m_replacements)
        return;
    m_replacements = table;
    emit replacementsChanged();
    if (m_applyingReplacements || m_closed || !m_connected)
        return;
    // The table is flattened to word, replacement, word, replacement, in table order: two pairs
    // make four entries, which applyReplacements() reads back in steps of two.
    QVariantList flat;
    for (const auto& [word, replacement] : table)
        flat << word << replacement;
    post(QStringLiteral("replacements"), flat);
}

void MailComposeRemote::applyReplacements(const QVariantList& flat)
{
    TextReplacementTable table;
    // The test on i + 1 drops a last word without a partner: five entries give two pairs.
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        table.append({flat[i].toString(), flat[i + 1].toString()});
    m_applyingReplacements = true;
    setReplacements(table);
    m_applyingReplacements = false;
}

// ---------------------------------------------------------------- the link

void MailComposeRemote::editFields(const QStringList& to, const QStringList& cc, const QStringList& bcc,
                                   const QString& topic, const void* source)
{
    if (m_closed)
        return;
    // The copy is complete before any signal goes out, so listeners read the new values. A local
    // edit also makes the draft unsaved and clears the last error at once, without waiting for a
    // status.
    m_to = to;
    m_cc = cc;
    m_bcc = bcc;
    m_topic = topic;
    m_saved = false;
    m_error.reset();
    // The source goes along so that listeners can tell whose edit it is; edits from the main side
    // carry null.
    emitEdit(MailComposeEdit{source, true, std::nullopt, std::nullopt, false});
    emit changed();
    QVariantMap fields;
    fields.insert(QStringLiteral("topic"), topic);
    fields.insert(QStringLiteral("to"), to);
    fields.insert(QStringLiteral("cc"), cc);
    fields.insert(QStringLiteral("bcc"), bcc);
    post(QStringLiteral("fields"), fields);
}

void MailComposeRemote::editBody(const QJsonArray& delta, int length, const void* source)
{
    if (m_closed)
        return;
    // A delta that does not fit the copy is neither announced nor posted; the main side's state
    // replaces the copy instead.
    if (!composeBody(delta)) {
        resync();
        return;
    }
    m_saved = false;
    m_error.reset();
    emitEdit(MailComposeEdit{source, false, delta, length, false});
    emit changed();
    QVariantMap argument;
    argument.insert(QStringLiteral("delta"), compact(delta));
    argument.insert(QStringLiteral("length"), length);
    post(QStringLiteral("delta"), argument);
}

void MailComposeRemote::resync()
{
    // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
    // the coroutine's frame, while captures would go with the lambda object when this function
    // returns.
    auto reload = [](QPointer<MailComposeRemote> self) -> QCoro::Task<void> {
        const QVariant answer = co_await self->call(QStringLiteral("resync"));
        // The window may have closed during the wait, and a finished copy is not reloaded.
        if (!self || self->m_closed || answer.typeId() != QMetaType::QVariantMap)
            co_return;
        const QVariantMap snapshot = answer.toMap();
        self->loadFields(snapshot.value(QStringLiteral("fields")).toMap());
        self->loadBody(snapshot.value(QStringLiteral("body")).toString());
        self->loadStatus(snapshot.value(QStringLiteral("status")).toMap());
        // Marks the fields and the whole body as replaced, with no delta to apply and no source,
        // so that no view takes it for its own edit.
        self->emitEdit(MailComposeEdit{nullptr, true, std::nullopt, std::nullopt, true});
        emit self->changed();
    };
    DetachedTask::start(reload(this));
}

// The window waits for the main side's answer before it finishes. A failed call also comes back as
// an answer, so it does not keep the window open.
void MailComposeRemote::discard()
{
    auto discarding = [](QPointer<MailComposeRemote> self) -> QCoro::Task<void> {
        co_await self->call(QStringLiteral("discard"));
        if (self)
            self->finish();
    };
    DetachedTask::start(discarding(this));
}

// Works like discard(), with the same wait before finish(), but asks the main side to close.
void MailComposeRemote::close()
{
    auto closing = [](QPointer<MailComposeRemote> self) -> QCoro::Task<void> {
        co_await self->call(QStringLiteral("close"));
        if (self)
            self->finish();
    };
    DetachedTask::start(closing(this));
}

void MailComposeRemote::setError(std::optional<MailComposeError> error)
{
    if (m_closed || error == m_error)
        return;
    m_error = error;
    emit changed();
    QVariantMap argument;
    // A cleared error is sent as an explicit null under its key, a set one as the enum's number.
    argument.insert(QStringLiteral("error"), error ? QVariant(int(*error)) : nullValue());
    post(QStringLiteral("error"), argument);
}

QCoro::Task<void> MailComposeRemote::attach(QStringList paths)
{
    if (paths.isEmpty() || m_closed)
        co_return;
    // Set before the call, so that the views show the work as soon as it is asked for.
    m_busy = true;
    emit changed();
    QVariantMap argument;
    argument.insert(QStringLiteral("paths"), paths);
    // Busy ends with the next status from the main side.
    co_await call(QStringLiteral("attach"), argument);
}

// The list held here is not touched: loadStatus() replaces it when the next status arrives. The
// index alone names the attachment to the main side.
QCoro::Task<void> MailComposeRemote::removeAttachment(MailAttachment attachment)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("index"), attachment.index);
    co_await call(QStringLiteral("remove"), argument);
}

void MailComposeRemote::openAttachment(const MailAttachment& attachment)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("index"), attachment.index);
    post(QStringLiteral("open"), argument);
}

QCoro::Task<bool> MailComposeRemote::send(QString noSubject)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("noSubject"), noSubject);
    const QVariant answer = co_await call(QStringLiteral("send"), argument);
    // Only a boolean true counts as sent. The empty answer of a failed or unconnected call reads
    // as false.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

void MailComposeRemote::log(const QString& action, const QString& error)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("action"), action);
    argument.insert(QStringLiteral("error"), error);
    post(QStringLiteral("log"), argument);
}

void MailComposeRemote::showMain()
{
    post(QStringLiteral("main"));
}

void MailComposeRemote::setSize(QSizeF size)
{
    if (m_closed)
        return;
    QVariantMap argument;
    // Sizes go out as whole numbers: 640.4 by 479.6 is sent as 640 by 480.
    argument.insert(QStringLiteral("width"), qRound(size.width()));
    argument.insert(QStringLiteral("height"), qRound(size.height()));
    post(QStringLiteral("size"), argument);
}

void MailComposeRemote::setMaximized(bool maximized)
{
    if (!m_closed)
        post(QStringLiteral("maximized"), maximized);
}

void MailComposeRemote::setFocused(bool focused)
{
    if (!m_closed && m_connected)
        post(QStringLiteral("focused"), focused);
}

QCoro::Task<QStringList> MailComposeRemote::expandGroup(MailSuggestion suggestion)
{
    QVariantMap argument;
    argument.insert(QStringLiteral("id"), suggestion.id);
    const QVariant answer = co_await call(QStringLiteral("expand"), argument);
    // An empty answer becomes an empty list, so a group that cannot be expanded adds nobody.
    co_return answer.toStringList();
}

QCoro::Task<QList<MailSuggestion>> MailComposeRemote::suggestions(QString query, QStringList exclude)
{
    if (!m_directory)
        co_return QList<MailSuggestion>();
    // Ranked from the suggestions already held, without a call, so the result is as recent as the
    // last directory applied.
    co_return m_directory->rankSuggestions(m_directorySuggestions, query, exclude);
}

// Turns a changed selection in the dialog back into a list of addresses. With A and B known and X
// unknown, unticking B and ticking C turns A, B, X into A, X, C. None is returned when nothing
// changed, the dialog was not confirmed, or this object or the context went away.
QCoro::Task<std::optional<QStringList>> MailComposeRemote::pickRecipients(std::shared_ptr<MailPickerContext> context,
                                                                          QStringList addresses)
{
    QPointer<MailComposeRemote> self(this);
    const QVariant text = co_await call(QStringLiteral("directory"));
    if (!self)
        co_return std::nullopt;
    // The directory is asked for anew before each pick; if no text comes back, the suggestions
    // held so far serve.
    if (text.typeId() == QMetaType::QString)
        applyDirectory(text.toString());
    // Checked after the wait, since the view behind the context can have gone by then.
    if (!context || !context->shown())
        co_return std::nullopt;
    // A copy, because matchOf() hands out pointers into it that are used after further waits,
    // while another directory answer may replace the member.
    const QList<MailSuggestion> pool = m_directorySuggestions;
    // Each current address's match: the first person whose aliases hold it.
    auto matchOf = [&pool](const QString& address) -> const MailSuggestion* {
        const QString key = MailDirectory::normalised(address);
        for (const MailSuggestion& suggestion : pool) {
            if (!suggestion.group && suggestion.aliases.contains(key))
                return &suggestion;
        }
        return nullptr;
    };
    // Shared with the dialog, which changes this set in place; the copy below remembers the state
    // before it opened.
    auto selected = std::make_shared<QSet<QString>>();
    for (const QString& address : addresses) {
        if (const MailSuggestion* match = matchOf(address))
            selected->insert(match->id);
    }
    const QSet<QString> initial = *selected;
    const bool confirmed = co_await context->showSuggestionDialog(pool, selected);
    // Confirming an unchanged selection counts as no pick, so the caller's addresses stay
    // untouched.
    if (!self || !confirmed || *selected == initial)
        co_return std::nullopt;
    QStringList kept;
    for (const QString& address : addresses) {
        const MailSuggestion* match = matchOf(address);
        // An address that matches no person has no entry to untick, so it is kept whatever was
        // selected.
        if (!match || selected->contains(match->id))
            kept.append(address);
    }
    QStringList added;
    for (const MailSuggestion& suggestion : pool) {
        // Entries ticked before the dialog opened are skipped, as their addresses are already
        // among the kept ones.
        if (!selected->contains(suggestion.id) || initial.contains(suggestion.id))
            continue;
        if (suggestion.group) {
            const QStringList members = co_await expandGroup(suggestion);
            // Checked in each round, because the next group would be expanded through this object.
            if (!self)
                co_return std::nullopt;
            added.append(members);
        } else {
            added.append(suggestion.alias);
        }
    }
    // This engine's directory knows no contacts: the same address trimmed
    // and lower-cased is the same recipient.
    QStringList merged = kept;
    QSet<QString> present;
    // Only additions are tested against this set: a group member already kept in other letter case
    // is skipped, and so is one that two groups share, while repeats within the kept addresses
    // stay.
    for (const QString& address : kept)
        present.insert(MailDirectory::normalised(address));
    for (const QString& address : added) {
        if (!present.contains(MailDirectory::normalised(address))) {
            present.insert(MailDirectory::normalised(address));
            merged.append(address);
        }
    }
    co_return merged;
}

// ------------------------------------------------- from the main window

QCoro::Task<QVariant> MailComposeRemote::handle(QString method, QVariant argument)
{
    if (method == QLatin1String("fields")) {
        loadFields(argument.toMap());
        // Edits announced from here carry a null source, and nothing is posted back for them.
        emitEdit(MailComposeEdit{nullptr, true, std::nullopt, std::nullopt, false});
        emit changed();
    } else if (method == QLatin1String("delta")) {
        const QVariantMap map = argument.toMap();
        const QJsonDocument delta = QJsonDocument::fromJson(map.value(QStringLiteral("delta")).toString().toUtf8());
        if (!delta.isArray() || !composeBody(delta.array())) {
            // The delta is not announced in this case: resync() announces the reloaded state once
            // it has it.
            resync();
            co_return QVariant();
        }
        emitEdit(MailComposeEdit{nullptr, false, delta.array(), map.value(QStringLiteral("length")).toInt(), false});
        emit changed();
    } else if (method == QLatin1String("body")) {
        loadBody(argument.toString());
        emitEdit(MailComposeEdit{nullptr, false, std::nullopt, std::nullopt, true});
        emit changed();
    } else if (method == QLatin1String("status")) {
        loadStatus(argument.toMap());
        // No edit is announced, because a status touches neither the fields nor the body.
        emit changed();
    } else if (method == QLatin1String("marks")) {
        applyMarks(argument.toBool());
    } else if (method == QLatin1String("replacements")) {
        applyReplacements(argument.toList());
    } else if (method == QLatin1String("locked")) {
        setLocked(argument.toBool());
    } else if (method == QLatin1String("obscured")) {
        setObscured(argument.toBool());
    } else if (method == QLatin1String("autoCapitalize")) {
        // Compared here because this flag has no setter of its own to hold back the signal for an
        // unchanged value.
        if (argument.toBool() != m_autoCapitalize) {
            m_autoCapitalize = argument.toBool();
            emit autoCapitalizeChanged();
        }
    } else if (method == QLatin1String("focus")) {
        if (focusWindow)
            focusWindow();
    } else if (method == QLatin1String("close")) {
        finish();
    } else {
        // Thrown inside a coroutine, so it reaches whoever awaits the handler's task rather than
        // the caller directly.
        throw std::runtime_error("not implemented: " + method.toStdString());
    }
    co_return QVariant();
}

void MailComposeRemote::finish()
{
    if (m_closed)
        return;
    // Set before the signals, so that a listener calling back finds the copy closed and a nested
    // finish() returns at once. The window's callback runs last, and nothing of this object is
    // used after it.
    m_closed = true;
    emit changed();
    closeEdits();
    if (closeWindow)
        closeWindow();
}

} // namespace mervanta

#include "moc_mail_compose_remote.cpp"
