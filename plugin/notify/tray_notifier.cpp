/*
 * Runs the tray icon, the message balloons and the host side of the notification channel around
 * one main window. Calls from other threads put balloons up through the balloon port, while the
 * click target waits in the pending fields until balloonClicked sends it to the application. The
 * application in turn sets the texts, the lock and the open targets through the channel. Shared
 * state is guarded by m_mutex; m_balloonCalls is taken before it and keeps balloon calls in order,
 * and the window's state is read from an atomic snapshot. Init must come before balloons can show,
 * and shutDown undoes it.
 */
#include "plugin/notify/tray_notifier.h"

#include "app/core/channel_call_error.h"
#include "app/core/missing_plugin_error.h"
#include "app/platform/notification_service.h"
#include "plugin/notify/desktop_notifications.h"
#include "plugin/notify/desktop_tray_icon.h"
#include "plugin/notify/tray_text.h"

#include <QApplication>
#include <QDBusConnection>
#include <QThread>
#include <QVariantMap>
#include <QWindow>

#include <cstdlib>

namespace messaging {

namespace {

// IsTargetOnScreen picks the open conversation or the open mail by these names, so callers must
// pass exactly the same ones.
const QString conversationMethod = QStringLiteral("navigateToConversation");
const QString mailMethod = QStringLiteral("navigateToEmail");

QString cut(const QString& text, std::size_t maxUnits)
{
    // The limit counts UTF-16 units, not characters: one outside the basic plane, such as most
    // emoji, takes two.
    const std::u16string_view kept =
        cutAtCodePoint(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())),
                       maxUnits);
    return QString(reinterpret_cast<const QChar*>(kept.data()), qsizetype(kept.size()));
}

QString fromUtf8(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A text value of a channel map, or nothing for a missing or non-text one.
std::optional<QString> textValue(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // The type must be text already: a number is refused here, although toString would convert it.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A message to the application that nobody waits for: when the application
// has no handler (yet), the click or the exit is lost, as a message to a
// window that is not there.
QCoro::Task<void> sendIgnoringFailure(mervanta::MethodChannel channel, QString method, QVariant argument)
{
    // Channel, method and argument are taken by value, so the coroutine owns them after
    // sendToApplication has returned and let the task go.
    try {
        co_await channel.invokeMethod(std::move(method), std::move(argument));
    } catch (...) {
    }
}

bool onPlatformThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// A copy that shares no data with `text`: it is used and let go without the
// mutex, while the original may be replaced under it on another thread.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

// A port shared with the calls in progress. The last one to let go of a
// port that is an object of another thread has it deleted there.
std::shared_ptr<BalloonPort> sharedPort(std::unique_ptr<BalloonPort> port)
{
    // The cross cast finds the QObject side of a port if it has one; a port without it is deleted
    // on the spot. A null port gives a pointer that tests as empty.
    return std::shared_ptr<BalloonPort>(port.release(), [](BalloonPort* released) {
        auto* object = dynamic_cast<QObject*>(released);
        if (object != nullptr && object->thread() != QThread::currentThread())
            object->deleteLater();
        else
            delete released;
    });
}

} // namespace

// --- the main window's snapshot ---

void MainWindowSnapshot::store(bool visible, bool active, bool minimised)
{
    // The three flags go out in a single atomic store, so a reader on another thread cannot see a
    // new "visible" beside an old "minimised".
    m_state.store((visible ? Visible : 0u) | (active ? Active : 0u) | (minimised ? Minimised : 0u),
                  std::memory_order_release);
}

void MainWindowSnapshot::take(QWindow* window)
{
    if (window == nullptr) {
        store(false, false, false);
        return;
    }
    store(window->isVisible(), window->isActive(), (window->windowStates() & Qt::WindowMinimized) != 0);
}

void MainWindowSnapshot::follow(QWindow* window)
{
    stop();
    take(window);
    if (window == nullptr)
        return;
    // This object is the context of the connections below, so destroying it in stop cuts them all
    // at once, without a list of them.
    m_watch = std::make_unique<QObject>();
    QObject* watch = m_watch.get();
    // The focus signal comes from the application and can fire after the window is gone; the
    // QPointer is null by then, and take clears the flags.
    QPointer<QWindow> followed(window);
    auto update = [this, followed] { take(followed.data()); };
    QObject::connect(window, &QWindow::visibleChanged, watch, update);
    QObject::connect(window, &QWindow::activeChanged, watch, update);
    QObject::connect(window, &QWindow::windowStateChanged, watch, update);
    // When destroyed is emitted the QWindow part no longer exists, so the flags are cleared
    // without asking the window.
    QObject::connect(window, &QObject::destroyed, watch, [this] { store(false, false, false); });
    // A dialog the window owns becoming active makes the window active
    // without a change of its own.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::focusWindowChanged, watch, update);
}

void MainWindowSnapshot::stop()
{
    // The connections go first, so that no signal can write a fresh state over the cleared one.
    m_watch.reset();
    store(false, false, false);
}

// --- the notifier ---

TrayNotifier& TrayNotifier::instance()
{
    // Held by a pointer that is not deleted at exit, so threads still running then do not meet a
    // destroyed notifier.
    static auto* notifier = new TrayNotifier;
    return *notifier;
}

// These texts hold until configureTray replaces them.
TrayNotifier::TrayNotifier()
    : m_toolTip(QStringLiteral("Messaging"))
    , m_openLabel(QStringLiteral("Open"))
    , m_exitLabel(QStringLiteral("Exit"))
{
}

TrayNotifier::~TrayNotifier()
{
    shutDown();
}

bool TrayNotifier::init(QWindow* mainWindow, mervanta::ChannelMessenger* messenger)
{
    {
        // An early look that avoids building ports for nothing. The mutex is let go while they are
        // made, so the other init checks again under its own lock.
        std::lock_guard lock(m_mutex);
        if (m_setUp)
            return false;
    }
    // The icon needs the widgets' application (its menu is a widget); the
    // desktop's notifications need only the session bus.
    std::unique_ptr<TrayIconPort> icon;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        icon = std::make_unique<DesktopTrayIcon>(*this);
    return init(mainWindow, messenger, std::move(icon),
                std::make_unique<DesktopNotifications>(QDBusConnection::sessionBus(), [this] { balloonClicked(); }));
}

bool TrayNotifier::init(QWindow* mainWindow, mervanta::ChannelMessenger* messenger,
                        std::unique_ptr<TrayIconPort> icon, std::unique_ptr<BalloonPort> balloons)
{
    std::lock_guard lock(m_mutex);
    if (m_setUp)
        return false;
    // Set first under the lock, so a second init returns false and leaves the ports of the first
    // in place.
    m_setUp = true;
    m_mainWindow = mainWindow;
    m_window.follow(mainWindow);
    if (messenger != nullptr) {
        m_channel.emplace(QString::fromLatin1(mervanta::NotificationService::channelName), *messenger,
                          mervanta::ChannelMessenger::Side::Host);
        m_channel->setMethodCallHandler(
            [this](const QString& method, const QVariant& arguments) { return handle(method, arguments); });
    }
    m_balloons = sharedPort(std::move(balloons));
    m_icon = std::move(icon);
    if (m_icon) {
        // Labels come before add, so the menu has its texts when the icon appears.
        m_icon->setMenuLabels(m_openLabel, m_exitLabel);
        m_icon->add(m_toolTip);
        m_iconAdded = true;
    }
    return true;
}

void TrayNotifier::shutDown()
{
    std::unique_ptr<TrayIconPort> icon;
    std::shared_ptr<BalloonPort> balloons;
    {
        std::lock_guard lock(m_mutex);
        // Makes a second call harmless, such as the destructor's after an explicit shutDown.
        if (!m_setUp)
            return;
        m_setUp = false;
        if (m_iconAdded && m_icon)
            m_icon->remove();
        m_iconAdded = false;
        // The handler captures this notifier, so it is taken off before the channel is let go.
        if (m_channel)
            m_channel->setMethodCallHandler({});
        m_channel.reset();
        m_mainWindow.clear();
        m_window.stop();
        // m_balloonCounter is left as it is: after a new init, identifiers from before cannot
        // match a new balloon.
        m_currentBalloon = 0;
        m_pendingMethod.clear();
        m_pendingTarget.clear();
        icon = std::move(m_icon);
        // A ShowBalloon in progress may still share the port, which then lives until that call
        // lets go of it.
        balloons = std::move(m_balloons);
    }
    // Destroyed without the mutex: a port may finish a call of its own.
}

uint64_t TrayNotifier::ShowBalloon(std::string_view title, std::string_view text, std::string_view method,
                                   std::string_view target)
{
    // One balloon call at a time, in order; the notifier's mutex is let go
    // before the port is called, so that the platform thread never waits
    // for whatever shows the balloon.
    std::lock_guard calls(m_balloonCalls);
    std::shared_ptr<BalloonPort> port;
    QString balloonTitle;
    QString body;
    QString label;
    {
        std::lock_guard lock(m_mutex);
        port = balloonPortLocked();
        if (!port)
            return 0;
        // A balloon needs a body, so a lone title moves there: title "Ann" with no text gives the
        // body "Ann" and an empty title.
        if (text.empty()) {
            body = fromUtf8(title);
        } else {
            body = fromUtf8(text);
            balloonTitle = fromUtf8(title);
        }
        // Checked before the lock text is put in, so an empty request gives 0 in the locked state
        // too.
        if (body.isEmpty())
            return 0;
        if (m_locked) {
            // Nothing of the message, the mail or the caller.
            balloonTitle.clear();
            body = ownCopy(m_toolTip);
        }
        // Stored before the port is called, since a click may arrive on the platform thread before
        // show has returned.
        m_pendingMethod = fromUtf8(method);
        m_pendingTarget = fromUtf8(target);
        label = ownCopy(m_openLabel);
    }
    if (!port->show(cut(balloonTitle, balloonTitleUnits), cut(body, balloonBodyUnits), label))
        return 0;
    std::lock_guard lock(m_mutex);
    // Counting starts at 1, which keeps 0 free for "no balloon".
    m_currentBalloon = ++m_balloonCounter;
    return m_currentBalloon;
}

void TrayNotifier::RemoveBalloon(uint64_t id)
{
    std::lock_guard calls(m_balloonCalls);
    std::shared_ptr<BalloonPort> port;
    {
        std::lock_guard lock(m_mutex);
        port = balloonPortLocked();
        // Only the latest balloon can be removed: after 3 and then 4 were shown, removing 3 does
        // nothing, because 4 has taken its place.
        if (!port || id == 0 || id != m_currentBalloon)
            return;
        // The target is forgotten before the port hides the balloon, so a click that comes late
        // restores the window and opens nothing.
        m_currentBalloon = 0;
        m_pendingMethod.clear();
        m_pendingTarget.clear();
    }
    port->hide();
}

// The caller holds m_mutex. A port that needs the icon counts as absent while the icon is not up.
std::shared_ptr<BalloonPort> TrayNotifier::balloonPortLocked() const
{
    if (!m_balloons || (m_balloons->needsIcon() && !m_iconAdded))
        return nullptr;
    return m_balloons;
}

bool TrayNotifier::IsTargetOnScreen(std::string_view method, std::string_view target)
{
    // With nothing open the stored targets are empty, and an empty target would compare equal to
    // them.
    if (target.empty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        const QString name = fromUtf8(method);
        const QString* open = name == conversationMethod ? &m_openConversation
                              : name == mailMethod       ? &m_openMail
                                                         : nullptr;
        if (open == nullptr || *open != fromUtf8(target))
            return false;
    }
    // The window's state comes from the snapshot: no wait for the platform
    // thread.
    return m_window.inFront();
}

void TrayNotifier::RemoveTrayIcon()
{
    std::lock_guard lock(m_mutex);
    // Clearing m_iconAdded also keeps trayHostRestarted from putting the icon up again.
    if (!m_iconAdded)
        return;
    if (m_icon)
        m_icon->remove();
    m_iconAdded = false;
}

void TrayNotifier::RestoreMainWindow()
{
    if (!onPlatformThread()) {
        // Queued to the application's thread, where the call starts over and passes the check
        // above; the calling thread does not wait.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [this] { RestoreMainWindow(); }, Qt::QueuedConnection);
        return;
    }
    QWindow* window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_mainWindow.data();
    }
    if (window == nullptr)
        return;
    // The window given to init may be embedded in another, and it is the outermost one that must
    // come to the front.
    while (window->parent() != nullptr)
        window = window->parent();
    // A minimised window has to leave that state, which showNormal does; for a hidden one show is
    // enough.
    if ((window->windowStates() & Qt::WindowMinimized) != 0)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}

void TrayNotifier::iconSelected()
{
    RestoreMainWindow();
}

void TrayNotifier::balloonClicked()
{
    RestoreMainWindow();
    QString method;
    QString target;
    {
        std::lock_guard lock(m_mutex);
        // Taken out by exchange, so one balloon's target is sent once: a second click finds an
        // empty method and only restores the window.
        method = std::exchange(m_pendingMethod, QString());
        target = std::exchange(m_pendingTarget, QString());
    }
    if (!method.isEmpty())
        sendToApplication(method, target);
}

void TrayNotifier::menuCommand(int command)
{
    if (command == 1) {
        RestoreMainWindow();
    } else if (command == 2) {
        // The icon goes at once, while the exit itself may take a while or be left to the
        // application.
        RemoveTrayIcon();
        bool channel = false;
        {
            // Looked up in a scope of its own, because sendToApplication takes the mutex again.
            std::lock_guard lock(m_mutex);
            channel = m_channel.has_value();
        }
        if (channel) {
            // With a channel, ending is left to the application. Without one, m_endProcess is
            // preferred, then the end of the event loop, and std::exit where neither can be used.
            sendToApplication(QStringLiteral("exitApp"), QVariant());
        } else if (m_endProcess) {
            m_endProcess(0);
        } else if (QCoreApplication::instance() != nullptr && onPlatformThread()) {
            QCoreApplication::exit(0);
        } else {
            std::exit(0);
        }
    }
}

void TrayNotifier::trayHostRestarted()
{
    std::lock_guard lock(m_mutex);
    if (m_iconAdded && m_icon)
        m_icon->add(m_toolTip);
}

void TrayNotifier::sendToApplication(const QString& method, const QVariant& argument)
{
    std::optional<mervanta::MethodChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        // Working on a copy lets the call go on without the mutex, even if shutDown resets
        // m_channel meanwhile.
        channel = m_channel;
    }
    if (channel)
        sendIgnoringFailure(*channel, method, argument);
}

// --- the channel ---

QCoro::Task<QVariant> TrayNotifier::handle(QString method, QVariant arguments)
{
    // Every method is answered at once; the task only carries the answer.
    co_return answer(method, arguments);
}

QVariant TrayNotifier::answer(const QString& method, const QVariant& arguments)
{
    if (method == QLatin1String("setLocked")) {
        // Exactly a boolean is accepted: the number 1 is answered with bad_args and leaves the
        // lock as it was.
        if (arguments.typeId() != QMetaType::Bool)
            throw mervanta::ChannelCallError(QStringLiteral("bad_args"), method + QStringLiteral(" expects a boolean"));
        std::lock_guard lock(m_mutex);
        m_locked = arguments.toBool();
        return {};
    }
    // Unknown names are refused before the arguments are looked at, so they give the
    // missing-plugin error whatever they carry.
    const bool configure = method == QLatin1String("configureTray");
    if (!configure && method != QLatin1String("setOpenTargets"))
        throw mervanta::MissingPluginError(
            QStringLiteral("No implementation found for method %1 on channel %2")
                .arg(method, QString::fromLatin1(mervanta::NotificationService::channelName)));
    if (arguments.typeId() != QMetaType::QVariantMap)
        throw mervanta::ChannelCallError(QStringLiteral("bad_args"), method + QStringLiteral(" expects a map"));
    if (configure)
        configureTray(arguments.toMap());
    else
        setOpenTargets(arguments.toMap());
    return {};
}

void TrayNotifier::configureTray(const QVariantMap& texts)
{
    const std::optional<QString> toolTip = textValue(texts, QStringLiteral("tooltip"));
    const std::optional<QString> open = textValue(texts, QStringLiteral("open"));
    const std::optional<QString> exit = textValue(texts, QStringLiteral("exit"));
    std::lock_guard lock(m_mutex);
    bool labels = false;
    // An absent, empty or non-text value keeps the earlier text. Only the tooltip is cut to a
    // length; the labels are kept whole.
    if (toolTip && !toolTip->isEmpty())
        m_toolTip = cut(*toolTip, trayTooltipUnits);
    if (open && !open->isEmpty()) {
        m_openLabel = *open;
        labels = true;
    }
    if (exit && !exit->isEmpty()) {
        m_exitLabel = *exit;
        labels = true;
    }
    // The texts are stored even without an icon: the Open label also names a balloon's action, and
    // the tooltip is the body of a locked one.
    if (!m_icon)
        return;
    if (labels)
        m_icon->setMenuLabels(m_openLabel, m_exitLabel);
    // Only the key is asked for here, so an empty tooltip sets the kept text once more.
    if (texts.contains(QStringLiteral("tooltip")) && m_iconAdded)
        m_icon->setToolTip(m_toolTip);
}

void TrayNotifier::setOpenTargets(const QVariantMap& targets)
{
    // Each call replaces both targets: a map with just "conversation" set to "c1" opens c1 and
    // clears the mail.
    const QString conversation = textValue(targets, QStringLiteral("conversation")).value_or(QString());
    const QString mail = textValue(targets, QStringLiteral("email")).value_or(QString());
    std::lock_guard lock(m_mutex);
    m_openConversation = conversation;
    m_openMail = mail;
}

// --- state for tests ---

QString TrayNotifier::toolTip() const
{
    // The copy is made under the mutex, since configureTray may be replacing the text at that
    // moment.
    std::lock_guard lock(m_mutex);
    return m_toolTip;
}

QString TrayNotifier::openLabel() const
{
    std::lock_guard lock(m_mutex);
    return m_openLabel;
}

QString TrayNotifier::exitLabel() const
{
    std::lock_guard lock(m_mutex);
    return m_exitLabel;
}

bool TrayNotifier::iconAdded() const
{
    std::lock_guard lock(m_mutex);
    return m_iconAdded;
}

uint64_t TrayNotifier::currentBalloon() const
{
    // 0 before the first balloon, after its removal and after shutDown; a click leaves the
    // identifier in place.
    std::lock_guard lock(m_mutex);
    return m_currentBalloon;
}

QString TrayNotifier::openConversation() const
{
    // Empty when no conversation is open, which IsTargetOnScreen relies on.
    std::lock_guard lock(m_mutex);
    return m_openConversation;
}

QString TrayNotifier::openMail() const
{
    std::lock_guard lock(m_mutex);
    return m_openMail;
}

bool TrayNotifier::locked() const
{
    std::lock_guard lock(m_mutex);
    return m_locked;
}

} // namespace messaging
