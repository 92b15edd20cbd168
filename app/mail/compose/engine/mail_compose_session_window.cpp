// The pop-out side of the compose session: the spare window, moving a
// session into a window, following the window's presence, and answering
// the window's requests.

#include "app/mail/compose/engine/mail_compose_session.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "app/core/app_language_preference.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/core/theme_mode.h"
#include "app/mail/compose/engine/mail_compose_spare.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/mail/engine/mail_store.h"
#include "app/platform/multi_window_facility.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace mervanta {

using mail_compose_detail::state;

namespace mail_compose_detail {

// Array and object each need their own overload because QJsonDocument wraps either kind through a
// separate constructor. The result is JSON text without line breaks or indentation, so [1, 2]
// becomes "[1,2]".
QString compactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString compactJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A request's argument read by key: a non-map argument counts as an empty
// map, and a missing key fails the request.
QVariant argumentValue(const QVariant& argument, const QString& key)
{
    const QVariantMap map = argument.toMap();
    // Presence is tested apart from the value, so a key that is there with a null value passes.
    // The "error" request relies on this: null there means that the error is cleared.
    if (!map.contains(key))
        throw std::invalid_argument("missing argument " + key.toStdString());
    return map.value(key);
}

// An absent number becomes a QVariant holding nullptr, which is valid but null, rather than a
// default-made QVariant, which is invalid. The map entry thus keeps its key with an explicit null.
QVariant orNull(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace mail_compose_detail

using mail_compose_detail::argumentValue;
using mail_compose_detail::compactJson;

// -------------------------------------------------------------------- spare

std::shared_ptr<MailComposeSpare> MailComposeSpare::create()
{
    // The constructor is private, which std::make_shared cannot reach, so the object is made with
    // new and handed to the pointer here.
    std::shared_ptr<MailComposeSpare> spare(new MailComposeSpare);
    const QString name = QStringLiteral("mail_compose/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    spare->m_channel = MultiWindowFacility::instance().channel(name);
    // The handler holds the spare weakly because the spare owns the channel the handler is
    // installed on. A strong pointer in it would tie the two in a cycle and keep both alive.
    const std::weak_ptr<MailComposeSpare> weak = spare;
    spare->m_channel->setHandler([weak](QString method, QVariant argument) {
        return handle(weak, std::move(method), std::move(argument));
    });
    QJsonObject start;
    start.insert(QStringLiteral("type"), QStringLiteral("mail_compose"));
    start.insert(QStringLiteral("channel"), name);
    // The task takes its own shared pointer, so the spare outlives the creation even when its
    // holder lets go meanwhile. The argument reads
    // {"channel":"mail_compose/<uuid>","type":"mail_compose"}.
    DetachedTask::start(createWindow(spare, compactJson(start)));
    return spare;
}

// Runs detached, so a failure cannot reach a caller: it is turned into a log entry and an empty
// result. Both ways out go through settleWindow(), without which a session waiting in window()
// would never go on.
QCoro::Task<void> MailComposeSpare::createWindow(std::shared_ptr<MailComposeSpare> spare, QString argument)
{
    QString failure;
    try {
        QCoro::Task<QString> creating = MultiWindowFacility::instance().createWindow(argument, true);
        const QString id = co_await creating;
        spare->settleWindow(id);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown");
    }
    // With no window to come, the channel is cut off before the waiters learn of the failure.
    spare->m_channel->setHandler({});
    OrderedJsonMap details;
    details.insert(QStringLiteral("error"), failure);
    LogService::instance().logEvent(QStringLiteral("mail_compose_popout_failed"), LogCategory::error,
                                    QStringLiteral("mail_composer"), details);
    spare->settleWindow(std::nullopt);
}

// Fixes the outcome once; a second call changes nothing. The result is stored before the waiters
// are completed, since they read m_window when they go on.
void MailComposeSpare::settleWindow(std::optional<QString> id)
{
    if (m_windowDone)
        return;
    m_windowDone = true;
    m_window = std::move(id);
    // The list is emptied before the first waiter is completed, so code that runs in answer cannot
    // change the list being walked.
    for (const auto& waiter : std::exchange(m_windowWaiters, {}))
        waiter->complete(true);
}

QCoro::Task<std::optional<QString>> MailComposeSpare::window()
{
    // Holds the spare across the suspension below, as the members are read again after it.
    const std::shared_ptr<MailComposeSpare> self = shared_from_this();
    // Once the outcome is known it stays known, so later callers skip the wait and get the stored
    // identifier at once.
    if (!self->m_windowDone) {
        auto waiter = Completer<bool>::create();
        self->m_windowWaiters.append(waiter);
        co_await waiter->wait();
    }
    const std::optional<QString> id = self->m_window;
    co_return id;
}

void MailComposeSpare::claim(MailComposeSession* session)
{
    // The first claim or release decides. A claim after a release is ignored, so m_claimed stays
    // null and the requests are not passed on.
    if (m_claimedDone)
        return;
    m_claimedDone = true;
    // Set before the waiters are completed: handle() reads m_claimed as soon as it goes on, and a
    // null there would answer the request with null.
    m_claimed = session;
    for (const auto& waiter : std::exchange(m_claimWaiters, {}))
        waiter->complete(true);
}

void MailComposeSpare::release()
{
    // A spare nobody claimed has its waiting requests let go here. m_claimed is still null at that
    // point, so handle() answers each of them with null.
    if (!m_claimedDone) {
        m_claimedDone = true;
        for (const auto& waiter : std::exchange(m_claimWaiters, {}))
            waiter->complete(true);
    }
    m_claimed = nullptr;
    m_channel->setHandler({});
}

QCoro::Task<QVariant> MailComposeSpare::handle(std::weak_ptr<MailComposeSpare> weak, QString method, QVariant argument)
{
    // A request for a spare that is already gone gets null. Otherwise the strong pointer keeps the
    // spare alive while the request waits for a claim or a release.
    std::shared_ptr<MailComposeSpare> spare = weak.lock();
    if (!spare)
        co_return QVariant();
    if (!spare->m_claimedDone) {
        auto waiter = Completer<bool>::create();
        spare->m_claimWaiters.append(waiter);
        co_await waiter->wait();
    }
    const QPointer<MailComposeSession> session = spare->m_claimed;
    // From here only the session matters. Letting go of the spare keeps a long request, such as a
    // send, from holding it alive.
    spare.reset();
    // Null when the spare was released and also when the claiming session has since been
    // destroyed, as the QPointer clears itself.
    if (!session)
        co_return QVariant();
    QCoro::Task<QVariant> handling = session->handleWindowRequest(std::move(method), std::move(argument));
    co_return co_await handling;
}

// ------------------------------------------------------- the spare slot

void MailComposeSession::prewarm()
{
    // The flag stays set after this call, so that takeWindow() can have the slot filled again once
    // a spare has been used.
    state().prewarm = true;
    fillSpare();
}

// Does nothing when prewarming is off or a spare is already waiting, so it can be called
// repeatedly and at most one spare sits in the slot.
void MailComposeSession::fillSpare()
{
    if (state().prewarm && !state().spare)
        state().spare = MailComposeSpare::create();
}

void MailComposeSession::releaseSpare()
{
    // Cleared first, so that a refill still pending on the timer finds prewarming off and makes no
    // new spare.
    state().prewarm = false;
    if (const std::shared_ptr<MailComposeSpare> spare = std::exchange(state().spare, nullptr))
        spare->release();
}

void MailComposeSession::refreshPopouts()
{
    bool any = false;
    // Goes through all sessions and not just the open ones: a finished session may still have its
    // window and then counts.
    for (const MailComposeSession* session : state().all)
        any = any || session->m_windowId.has_value();
    shared().setHasPopouts(any);
}

// ------------------------------------------------------------------ pop-out

void MailComposeSession::popOut()
{
    if (m_closed)
        return;
    // The channel is set as soon as a pop-out begins, so a second call never starts another
    // window. While the window is not ready yet, push() drops the focus request.
    if (m_channel) {
        push(QStringLiteral("focus"));
        return;
    }
    // Taking the spare out of the slot at once keeps another session from getting the same window.
    // An empty slot means making a window now and waiting for it.
    std::shared_ptr<MailComposeSpare> spare = std::exchange(state().spare, nullptr);
    if (!spare)
        spare = MailComposeSpare::create();
    m_channel = spare->channel();
    DetachedTask::start(takeWindow(spare));
}

QCoro::Task<void> MailComposeSession::takeWindow(std::shared_ptr<MailComposeSpare> spare)
{
    // The session may be destroyed while the window is awaited, so after the wait no member is
    // touched before this pointer is checked.
    QPointer<MailComposeSession> self(this);
    QCoro::Task<std::optional<QString>> waiting = spare->window();
    const std::optional<QString> id = co_await waiting;
    if (!self) {
        spare->release();
        co_return;
    }
    if (!id || m_closed) {
        // A window made meanwhile closes itself when its "ready" gets null.
        m_channel.reset();
        spare->release();
        releaseIfUnused();
        co_return;
    }
    // The identifier and the spare are stored before the claim, because the claim lets the
    // window's waiting requests through to this session.
    m_windowId = id;
    m_spare = spare;
    spare->claim(this);
    // One subscription is enough per window; detachWindow() drops it, so the next pop-out connects
    // anew.
    if (!m_windowsSubscription) {
        m_windowsSubscription = connect(&MultiWindowFacility::instance(), &MultiWindowFacility::windowsChanged, this,
                                        [this] { DetachedTask::start(checkWindow()); });
    }
    refreshPopouts();
    emit changed();
    MailComposeRegistry& registry = shared();
    emit registry.changed();
    // The timer belongs to the registry and not to the session, so the refill still happens when
    // this session ends before the delay is over.
    Clock::instance().singleShot(spareRefillDelay, &registry, [] { fillSpare(); });
}

// Asks for the identifiers of the existing windows and detaches the session when its own is no
// longer among them. A listing that fails proves nothing, so the window is then kept.
QCoro::Task<void> MailComposeSession::checkWindow()
{
    if (!m_windowId)
        co_return;
    QPointer<MailComposeSession> self(this);
    QStringList open;
    try {
        QCoro::Task<QStringList> listing = MultiWindowFacility::instance().windowIds();
        open = co_await listing;
    } catch (...) {
        co_return;
    }
    // Everything is checked again after the wait: the session may be gone, or another check
    // started by an earlier signal may already have detached the window.
    if (self && m_windowId && !open.contains(*m_windowId))
        detachWindow();
}

// Returns the session to its state without a window. The members are cleared before the signals go
// out, so that listeners see a session that is no longer popped out.
void MailComposeSession::detachWindow()
{
    m_windowId.reset();
    m_windowReady = false;
    m_lastStatus.reset();
    setWindowFocused(false);
    QObject::disconnect(std::exchange(m_windowsSubscription, {}));
    if (const std::shared_ptr<WindowChannel> channel = std::exchange(m_channel, nullptr))
        channel->setHandler({});
    m_spare.reset();
    refreshPopouts();
    // A finished session existed only for its window by now, so it is offered for release and no
    // change is announced.
    if (m_closed) {
        releaseIfUnused();
        return;
    }
    emit changed();
    emit shared().changed();
    // With the window gone and no view left, nothing shows the session any more, so it is closed.
    if (m_views < 1)
        close(false);
}

void MailComposeSession::setWindowFocused(bool value)
{
    if (value != m_windowFocused)
        m_windowFocused = value;
    bool any = false;
    // The shared flag is worked out anew from the open sessions, so one window losing focus does
    // not clear it while another still has it.
    for (const MailComposeSession* session : state().open)
        any = any || session->m_windowFocused;
    shared().setFocused(any);
}

// ------------------------------------------------------------- to the window

void MailComposeSession::push(const QString& method, const QVariant& argument)
{
    // Dropping a message before "ready" loses nothing, since the answer to "ready" is a full
    // snapshot of the state at that time.
    if (!m_windowReady || !m_channel)
        return;
    // The lambda captures nothing and takes its arguments by value: the coroutine keeps copies of
    // them in its frame, while the lambda itself is gone once push() returns.
    auto sending = [](std::shared_ptr<WindowChannel> channel, QString method, QVariant argument) -> QCoro::Task<void> {
        try {
            co_await channel->invoke(method, argument);
        } catch (...) {
            // A window that went away misses it; its successor reads a
            // snapshot.
        }
    };
    DetachedTask::start(sending(m_channel, method, argument));
}

QVariantMap MailComposeSession::fieldsMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("topic"), m_topic);
    map.insert(QStringLiteral("to"), m_to);
    map.insert(QStringLiteral("cc"), m_cc);
    map.insert(QStringLiteral("bcc"), m_bcc);
    return map;
}

// Gathers what the window needs to show the session by itself: content, attachments' and sending
// status, preferences and lock state. Bodies and directory travel as JSON text, the rest as
// variants.
QVariantMap MailComposeSession::snapshot() const
{
    CoreService& core = CoreService::instance();
    const Preferences& preferences = core.preferences();
    QVariantList replacements;
    // Words and replacements alternate in one flat list, so two pairs give four entries. The
    // "replacements" request reads the same layout back.
    for (const auto& [word, replacement] : preferences.textReplacements())
        replacements << word << replacement;
    QVariant locale = QVariant::fromValue(nullptr);
    const QString localeName = AppLanguagePreferenceExtension::localeName(preferences.language());
    if (!localeName.isEmpty()) {
        // The name is split at underscores: "pt_BR" gives ["pt", null, "BR"] and "de" gives ["de",
        // null, null]. An empty name leaves the whole entry null.
        const QString country = localeName.section(QLatin1Char('_'), 1, 1);
        locale = QVariantList{localeName.section(QLatin1Char('_'), 0, 0), QVariant::fromValue(nullptr),
                              country.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(country)};
    }
    QVariantMap map;
    map.insert(QStringLiteral("fields"), fieldsMap());
    map.insert(QStringLiteral("body"), compactJson(body()));
    map.insert(QStringLiteral("status"), status());
    map.insert(QStringLiteral("format"), mailFormatJson(m_format).toVariantMap());
    map.insert(QStringLiteral("reply"), m_reply);
    map.insert(QStringLiteral("forward"), m_forward);
    map.insert(QStringLiteral("directory"), m_store ? compactJson(m_store->directory().snapshot()) : QString());
    map.insert(QStringLiteral("theme"), ThemeModeExtension::name(preferences.themeMode()));
    map.insert(QStringLiteral("scale"), preferences.textScale());
    map.insert(QStringLiteral("spellCheck"), preferences.getSpellCheck());
    map.insert(QStringLiteral("autoCapitalize"), preferences.getAutoCapitalize());
    map.insert(QStringLiteral("replacements"), replacements);
    map.insert(QStringLiteral("marks"), MailFormattingMarks::instance().value());
    map.insert(QStringLiteral("width"), mail_compose_detail::orNull(preferences.emailComposeWindowWidth()));
    map.insert(QStringLiteral("height"), mail_compose_detail::orNull(preferences.emailComposeWindowHeight()));
    map.insert(QStringLiteral("maximized"), preferences.emailComposeWindowMaximized());
    map.insert(QStringLiteral("showCc"), m_showCc);
    map.insert(QStringLiteral("showBcc"), m_showBcc);
    map.insert(QStringLiteral("locked"), core.locked());
    map.insert(QStringLiteral("obscured"), core.obscured());
    map.insert(QStringLiteral("locale"), locale);
    return map;
}

// ---------------------------------------------------------- from the window

QCoro::Task<QVariant> MailComposeSession::handleWindowRequest(QString method, QVariant argument)
{
    QPointer<MailComposeSession> self(this);
    const QVariant none;
    if (method == QLatin1String("ready")) {
        if (m_closed)
            co_return none;
        // From here push() delivers. The status just handed out is kept in m_lastStatus, as it is
        // what the window now knows.
        m_windowReady = true;
        const QVariantMap snap = snapshot();
        m_lastStatus = snap.value(QStringLiteral("status")).toMap();
        co_return snap;
    }
    if (method == QLatin1String("resync"))
        co_return snapshot();
    if (method == QLatin1String("directory"))
        co_return m_store ? compactJson(m_store->directory().snapshot()) : QString();
    if (method == QLatin1String("fields")) {
        // All four values are read before the edit, so a request lacking one of them fails without
        // changing part of the fields.
        const QString topic = argumentValue(argument, QStringLiteral("topic")).toString();
        const QStringList to = argumentValue(argument, QStringLiteral("to")).toStringList();
        const QStringList cc = argumentValue(argument, QStringLiteral("cc")).toStringList();
        const QStringList bcc = argumentValue(argument, QStringLiteral("bcc")).toStringList();
        editFields(to, cc, bcc, topic, popoutSource());
        co_return none;
    }
    if (method == QLatin1String("delta")) {
        const QString text = argumentValue(argument, QStringLiteral("delta")).toString();
        const int length = argumentValue(argument, QStringLiteral("length")).toInt();
        const QJsonDocument delta = QJsonDocument::fromJson(text.toUtf8());
        // Text that does not parse yields a null document, which is no array either, so malformed
        // JSON and a lone object are both refused.
        if (!delta.isArray())
            throw std::invalid_argument("delta is no list of operations");
        editBody(delta.array(), length, popoutSource());
        co_return none;
    }
    if (method == QLatin1String("error")) {
        const QVariant index = argumentValue(argument, QStringLiteral("error"));
        if (index.isNull()) {
            setError(std::nullopt);
        } else {
            const int value = index.toInt();
            // The bound is tied to sendFailed: an enumerator placed after it would be refused here
            // until the check is changed.
            if (value < 0 || value > int(MailComposeError::sendFailed))
                throw std::invalid_argument("unknown error index");
            setError(MailComposeError(value));
        }
        co_return none;
    }
    if (method == QLatin1String("attach")) {
        const QStringList paths = argumentValue(argument, QStringLiteral("paths")).toStringList();
        if (!m_closed)
            co_await attach(paths);
        co_return none;
    }
    if (method == QLatin1String("remove")) {
        const int index = argumentValue(argument, QStringLiteral("index")).toInt();
        if (m_closed)
            co_return none;
        for (const MailAttachment& attachment : m_attachments) {
            // The attachment is found by its own index and not by its place in the list. An index
            // that matches none is ignored.
            if (attachment.index == index) {
                co_await removeAttachment(attachment);
                // Leaving the loop at once matters, since the removal may have changed the list
                // being walked.
                break;
            }
        }
        co_return none;
    }
    if (method == QLatin1String("open")) {
        const int index = argumentValue(argument, QStringLiteral("index")).toInt();
        for (const MailAttachment& attachment : m_attachments) {
            if (attachment.index == index) {
                MailComposeRegistry& registry = shared();
                emit registry.mainWindowWanted();
                emit registry.attachmentOpenWanted(attachment);
                break;
            }
        }
        co_return none;
    }
    if (method == QLatin1String("main")) {
        emit shared().mainWindowWanted();
        co_return none;
    }
    if (method == QLatin1String("expand")) {
        const QString id = argumentValue(argument, QStringLiteral("id")).toString();
        QPointer<MailStore> store = m_store;
        if (!store)
            co_return QStringList();
        QCoro::Task<QStringList> expanding = store->expandGroup(id);
        co_return co_await expanding;
    }
    if (method == QLatin1String("send")) {
        const QString noSubject = argumentValue(argument, QStringLiteral("noSubject")).toString();
        // A finished session answers false instead of sending again.
        if (m_closed)
            co_return false;
        QCoro::Task<bool> sending = send(noSubject);
        co_return co_await sending;
    }
    if (method == QLatin1String("discard")) {
        discard();
        co_return none;
    }
    if (method == QLatin1String("close")) {
        close(true);
        co_return none;
    }
    if (method == QLatin1String("log")) {
        log(argumentValue(argument, QStringLiteral("action")).toString(),
            argumentValue(argument, QStringLiteral("error")).toString());
        co_return none;
    }
    if (method == QLatin1String("marks")) {
        MailFormattingMarks::instance().setValue(argument.toBool());
        co_return none;
    }
    if (method == QLatin1String("replacements")) {
        const QVariantList flat = argument.toList();
        TextReplacementTable table;
        // Stops before an unpaired last entry: of five entries, 0 to 3 make two pairs and the
        // fifth is dropped.
        for (int i = 0; i + 1 < flat.size(); i += 2)
            table.append({flat[i].toString(), flat[i + 1].toString()});
        co_await CoreService::instance().preferences().setTextReplacements(table);
        co_return none;
    }
    if (method == QLatin1String("focused")) {
        // A finished session is never marked as focused, whatever its window reports.
        if (self)
            setWindowFocused(!m_closed && argument.toBool());
        co_return none;
    }
    if (method == QLatin1String("size")) {
        const int width = argumentValue(argument, QStringLiteral("width")).toInt();
        const int height = argumentValue(argument, QStringLiteral("height")).toInt();
        Preferences& preferences = CoreService::instance().preferences();
        // Each is stored on its own: a width that cannot be stored does not
        // cost the height.
        std::exception_ptr failure;
        if (preferences.emailComposeWindowWidth() != width) {
            try {
                co_await preferences.setEmailComposeWindowWidth(width);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (preferences.emailComposeWindowHeight() != height) {
            try {
                co_await preferences.setEmailComposeWindowHeight(height);
            } catch (...) {
                // Keeps the first failure when both fail; it is thrown only after both values have
                // been tried.
                failure = failure ? failure : std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return none;
    }
    if (method == QLatin1String("maximized")) {
        co_await CoreService::instance().preferences().setEmailComposeWindowMaximized(argument.toBool());
        co_return none;
    }
    // An unknown method fails the request instead of returning null, which a caller could take for
    // success.
    throw std::runtime_error("not implemented: " + method.toStdString());
}

} // namespace mervanta
