/*
 * Connects a window with the application code that drives it from the other end of a method
 * channel. Requests arrive through answer(), which acts on the window at once, except that closing
 * is queued. In the other direction window signals become events: moves and resizes pass a quiet
 * timer before sendResized(), state changes are filtered by stateChanged(), and focus changes go
 * straight to send(), which does not wait for a reply. m_placing keeps geometry signals raised
 * while show() sizes the window from counting as the user's.
 */
#include "host/mail_compose_window_plugin.h"

#include "host/map_number.h"

#include "api/async/detached_task.h"
#include "app/core/missing_plugin_error.h"

#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The parameters are taken by value because the coroutine can outlive the send() call that starts
// it; references would dangle once it suspends.
QCoro::Task<void> sendEvent(mervanta::MethodChannel channel, QString method, QVariant argument)
{
    try {
        co_await channel.invokeMethod(std::move(method), std::move(argument));
    } catch (...) {
        // The window's application listens once it is connected; what comes
        // before is of no use to it.
    }
}

// A logical length requested over the channel, at least 1.
int lengthOf(double value)
{
    // Written as a negated comparison so that NaN also ends here, as do the 0 of a missing key and
    // negative numbers.
    if (!(value >= 1.0))
        return 1;
    // Rounds halves up, so 799.5 becomes 800. The cap is applied while the value is still a
    // double, as converting one too large for int is undefined.
    return int(std::min(std::floor(value + 0.5), 100000.0));
}

} // namespace

MailComposeWindowPlugin::MailComposeWindowPlugin(mervanta::ChannelMessenger& messenger, QWindow* window,
                                                 QPointer<QWindow> mainWindow, std::function<void()> close)
    : m_channel(QString::fromLatin1(channelName), messenger, mervanta::ChannelMessenger::Side::Host)
    , m_window(window)
    , m_mainWindow(std::move(mainWindow))
    , m_close(std::move(close))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(resizeQuiet);
    connect(&m_quiet, &QTimer::timeout, this, &MailComposeWindowPlugin::sendResized);
    if (m_window) {
        connect(m_window, &QWindow::xChanged, this, &MailComposeWindowPlugin::geometryMoved);
        connect(m_window, &QWindow::yChanged, this, &MailComposeWindowPlugin::geometryMoved);
        connect(m_window, &QWindow::widthChanged, this, &MailComposeWindowPlugin::geometryMoved);
        connect(m_window, &QWindow::heightChanged, this, &MailComposeWindowPlugin::geometryMoved);
        connect(m_window, &QWindow::windowStateChanged, this, &MailComposeWindowPlugin::stateChanged);
        connect(m_window, &QWindow::activeChanged, this, [this] { send(QStringLiteral("focused"), m_window->isActive()); });
    }
    // The handler is a coroutine, so an exception from answer() ends up in the task and reaches
    // whoever awaits it.
    m_channel.setMethodCallHandler([this](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
        co_return answer(method, argument);
    });
}

MailComposeWindowPlugin::~MailComposeWindowPlugin()
{
    // The handler captures this, so it must be gone before the members it uses are.
    m_channel.setMethodCallHandler({});
}

QVariant MailComposeWindowPlugin::answer(const QString& method, const QVariant& argument)
{
    if (method == QLatin1String("show")) {
        show(argument);
    } else if (method == QLatin1String("focus")) {
        if (m_window) {
            if (m_window->windowState() & Qt::WindowMinimized)
                m_window->showNormal();
            else
                m_window->show();
            m_window->raise();
            m_window->requestActivate();
        }
    } else if (method == QLatin1String("setTitle")) {
        // A title that is not a string is ignored without an error.
        if (m_window && argument.typeId() == QMetaType::QString)
            m_window->setTitle(argument.toString());
    } else if (method == QLatin1String("close")) {
        // After the answer: closing ends the engine whose call this is.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_close)
                    m_close();
                else if (m_window)
                    m_window->close();
            },
            Qt::QueuedConnection);
    } else {
        // Thrown only for unknown names; a known request whose window is already gone still gets
        // the empty answer below.
        throw mervanta::MissingPluginError(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, m_channel.name()));
    }
    return {};
}

void MailComposeWindowPlugin::show(const QVariant& argument)
{
    if (!m_window)
        return;
    bool maximized = false;
    // Without a map the sizing is skipped and the window is shown with the geometry it has.
    if (argument.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = argument.toMap();
        // The type is checked first because toBool() would also turn numbers and strings into
        // true.
        maximized = map.value(QStringLiteral("maximized")).typeId() == QMetaType::Bool &&
                    map.value(QStringLiteral("maximized")).toBool();
        const QSize minimum(lengthOf(mapNumber(map, QStringLiteral("minWidth"))),
                            lengthOf(mapNumber(map, QStringLiteral("minHeight"))));
        QSize size(lengthOf(mapNumber(map, QStringLiteral("width"))), lengthOf(mapNumber(map, QStringLiteral("height"))));
        // Set around the whole placement, since the minimum size, resize and position calls can
        // each emit geometry signals that would start the quiet timer.
        m_placing = true;
        m_window->setMinimumSize(minimum);
        // Without a main window the pop-out is centred on the screen it is already on.
        QScreen* screen = m_mainWindow ? m_mainWindow->screen() : m_window->screen();
        if (screen && m_window->screen() != screen)
            m_window->setScreen(screen);
        // The size asked for is the outer one, frame included, as "resized"
        // reports it; the frame is known once the window exists.
        m_window->create();
        const QMargins frame = m_window->frameMargins();
        if (screen) {
            const QRect area = screen->availableGeometry();
            size = size.boundedTo(area.size());
            // resize() sets the inner size, so the frame is taken off: 800 x 600 with a 30 pixel
            // title bar and no other borders leaves 800 x 570. A frame larger than the size asked
            // for still leaves 1 x 1.
            m_window->resize((size - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
                                 .expandedTo(QSize(1, 1)));
            // Centring uses the outer size because setFramePosition() places the frame's corner:
            // 800 x 600 in a 1920 x 1040 area at (0, 0) goes to (560, 220).
            m_window->setFramePosition(
                QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2));
        } else {
            m_window->resize(size);
        }
        m_placing = false;
    }
    if (maximized)
        m_window->showMaximized();
    else if (m_window->windowState() & Qt::WindowMinimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void MailComposeWindowPlugin::geometryMoved()
{
    // The placement of "show" is the application's own request, not the
    // user's.
    if (m_placing)
        return;
    // Starting a running timer restarts it, so signals at 0, 100 and 200 ms give one report at
    // about 500 ms.
    m_quiet.start();
}

void MailComposeWindowPlugin::sendResized()
{
    if (!m_window || !m_window->isVisible())
        return;
    const Qt::WindowStates state = m_window->windowStates();
    // The window may have changed state during the quiet time. A full-screen size is left out too,
    // so only sizes of a normal window are reported.
    if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect outer = m_window->frameGeometry();
    QVariantMap size;
    size.insert(QStringLiteral("width"), double(outer.width()));
    size.insert(QStringLiteral("height"), double(outer.height()));
    send(QStringLiteral("resized"), size);
}

void MailComposeWindowPlugin::stateChanged(Qt::WindowState state)
{
    // Returning before m_maximized changes means that a maximised window which is minimised and
    // restored sends nothing.
    if (state == Qt::WindowMinimized)
        return;
    const bool maximized = state == Qt::WindowMaximized;
    // m_maximized holds the last value sent and starts as false, so a window first shown normal
    // reports nothing.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    send(QStringLiteral("maximized"), maximized);
}

void MailComposeWindowPlugin::send(const QString& method, const QVariant& argument)
{
    mervanta::DetachedTask::start(sendEvent(m_channel, method, argument));
}

#include "moc_mail_compose_window_plugin.cpp"
