#include "app/mail/compose/states/mail_compose_window.h"

#include "api/async/detached_task.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/compose/states/mail_compose_window_app_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/platform/multi_window_facility.h"
#include "app/theme/app_themes.h"
#include "app/widgets/engine_context.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace mervanta {

namespace mail_window_detail {

constexpr const char* viewFile = "qrc:/Mervanta/Mail/qml/MailComposeWindowApp.qml";

// Puts the window application for `state` into the window; null when the
// view could not be made.
QQuickItem* showApp(EngineContext& context, MailComposeWindowAppState* state)
{
    QQmlComponent component(context.engine(), QUrl(QString::fromLatin1(viewFile)));
    QObject* object = component.isReady()
                          ? component.createWithInitialProperties({{QStringLiteral("app"), QVariant::fromValue(state)}})
                          : nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        for (const QQmlError& error : component.errors())
            qCritical().noquote() << error.toString();
        return nullptr;
    }
    item->setParentItem(context.contentParent());
    item->setParent(context.contentParent());
    state->setParent(item);
    emit context.contentStarted();
    return item;
}

// Makes the objects of an engine that has no incubation controller (a
// window shown by the engine sets its own) a few milliseconds per turn of
// the event loop. Owned by the engine.
class SlicedIncubation : public QObject, public QQmlIncubationController {
public:
    explicit SlicedIncubation(QQmlEngine* engine) : QObject(engine) {}

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0 && !m_queued)
            queue();
    }

private:
    void queue()
    {
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            incubateFor(sliceMs);
            if (incubatingObjectCount() > 0)
                queue();
        });
    }

    static constexpr int sliceMs = 5;
    bool m_queued = false;
};

// The composer made while the window is still hidden, on a proxy that
// never connects, so that what it uses is loaded before a mail needs the
// window. It is made a piece at a time by the engine's incubation, between
// the main window's frames, rather than in one step on this thread (the
// user has just opened mail and acts next). The real view replaces it,
// made or not; so does nothing when the window goes first.
class WarmView : public QObject {
public:
    WarmView(EngineContext& context, MailComposeWindowAppState* state)
        : QObject(context.contentParent()), m_context(context), m_state(state)
    {
        state->setParent(this);
        QQmlEngine* engine = context.engine();
        if (!engine->incubationController())
            engine->setIncubationController(new SlicedIncubation(engine));
        m_component = new QQmlComponent(engine, QUrl(QString::fromLatin1(viewFile)), QQmlComponent::Asynchronous, this);
        if (m_component->isLoading())
            connect(m_component, &QQmlComponent::statusChanged, this, [this] { create(); });
        else
            create();
    }

    // A view still being made is finished first, then dropped with its
    // state: an incubation broken off leaves the engine counting objects
    // still being made (its warning when the engine goes), and the view's
    // half-made objects would outlive this one.
    ~WarmView() override
    {
        m_incubator.done = nullptr;
        if (m_incubator.isLoading())
            m_incubator.forceCompletion();
        m_incubator.begun = nullptr;
        m_incubator.clear();
        delete m_view.data();
    }

private:
    class Incubator : public QQmlIncubator {
    public:
        Incubator() : QQmlIncubator(Asynchronous) {}
        std::function<void(QObject*)> begun;
        std::function<void(Status)> done;

    protected:
        void setInitialState(QObject* object) override
        {
            if (begun)
                begun(object);
        }

        void statusChanged(Status status) override
        {
            if (done && status != Loading)
                done(status);
        }
    };

    void create()
    {
        if (m_component->isLoading() || m_started)
            return;
        m_started = true;
        if (!m_component->isReady()) {
            for (const QQmlError& error : m_component->errors())
                qCritical().noquote() << error.toString();
            return;
        }
        m_incubator.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(m_state.data())}});
        // From the moment the view exists its bindings read the state: the
        // state lives as long as the view, however that ends.
        m_incubator.begun = [this](QObject* view) {
            m_view = view;
            if (m_state)
                m_state->setParent(view);
        };
        m_incubator.done = [this](QQmlIncubator::Status status) { made(status); };
        m_component->create(m_incubator);
    }

    void made(QQmlIncubator::Status status)
    {
        auto* item = status == QQmlIncubator::Ready ? qobject_cast<QQuickItem*>(m_incubator.object()) : nullptr;
        if (!item) {
            for (const QQmlError& error : m_incubator.errors())
                qCritical().noquote() << error.toString();
            if (status == QQmlIncubator::Ready)
                delete m_incubator.object();
            return;
        }
        item->setObjectName(QStringLiteral("warmup"));
        item->setParentItem(m_context.contentParent());
        item->setParent(m_context.contentParent());
        emit m_context.contentStarted();
    }

    EngineContext& m_context;
    QPointer<MailComposeWindowAppState> m_state;
    QQmlComponent* m_component = nullptr;
    Incubator m_incubator;
    bool m_started = false;
    QPointer<QObject> m_view;
};

std::optional<int> storedLength(const QVariant& value)
{
    if (!value.isValid() || value.isNull() || !value.canConvert<int>())
        return std::nullopt;
    return value.toInt();
}

} // namespace mail_window_detail

MailComposeWindow::MailComposeWindow(ChannelMessenger& messenger)
    : m_channel(QString::fromLatin1(channelName), messenger)
{
}

QVariantMap MailComposeWindow::revealRequest(const QVariantMap& snapshot)
{
    using mail_window_detail::storedLength;
    const int width = std::max(storedLength(snapshot.value(QStringLiteral("width"))).value_or(defaultWidth), minimumWidth);
    const int height =
        std::max(storedLength(snapshot.value(QStringLiteral("height"))).value_or(defaultHeight), minimumHeight);
    const QVariant maximized = snapshot.value(QStringLiteral("maximized"));
    QVariantMap request;
    request.insert(QStringLiteral("width"), width);
    request.insert(QStringLiteral("height"), height);
    request.insert(QStringLiteral("minWidth"), minimumWidth);
    request.insert(QStringLiteral("minHeight"), minimumHeight);
    request.insert(QStringLiteral("maximized"), maximized.typeId() == QMetaType::Bool && maximized.toBool());
    return request;
}

QCoro::Task<void> MailComposeWindow::run(EngineContext& context, QString argument)
{
    using mail_window_detail::showApp;
    const QJsonObject start = QJsonDocument::fromJson(argument.toUtf8()).object();
    if (start.value(QStringLiteral("type")).toString() != QLatin1String("mail_compose"))
        co_return;
    const QString name = start.value(QStringLiteral("channel")).toString();
    QPointer<EngineContext> guard(&context);
    auto host = std::make_shared<MailComposeWindow>(context.messenger());
    auto* remote = new MailComposeRemote(MultiWindowFacility::instance().windowChannel(name),
                                         MailDirectory::of(context), &context);
    QPointer<MailComposeRemote> link(remote);
    remote->focusWindow = [host] { host->focus(); };
    remote->closeWindow = [host] { host->close(); };
    // The composer's text assistance checks against the English list. The
    // main window arranges it to be read, off this thread, when a checker
    // first asks; an engine without one reads it here.
    if (!SpellCheckWordList::instance().englishArranged())
        SpellCheckWordList::instance().registerEnglish();

    auto* warmRemote = new MailComposeRemote(MultiWindowFacility::instance().windowChannel(QStringLiteral("mail_compose/warmup")),
                                             MailDirectory::of(context), &context);
    QPointer<QObject> warmup = new mail_window_detail::WarmView(
        context, new MailComposeWindowAppState(warmRemote, ThemeMode::system, std::nullopt, {}, true));

    const std::optional<QVariantMap> snapshot = co_await remote->connect();
    if (!guard || !link)
        co_return;
    if (!snapshot) {
        delete warmup.data();
        host->close();
        co_return;
    }
    const ThemeMode theme = ThemeModeExtension::fromName(snapshot->value(QStringLiteral("theme")).toString());
    const std::optional<QLocale> locale =
        MailComposeWindowAppState::localeFrom(snapshot->value(QStringLiteral("locale")));
    if (locale) {
        try {
            context.localizationScope()->setLocale(AppLocale::fromQLocale(*locale));
        } catch (const std::exception&) {
            // A language without a catalogue keeps the system's.
        }
    }
    auto* state = new MailComposeWindowAppState(remote, theme, locale,
                                                [host](const QString& title) { host->setTitle(title); });
    // The theme the main window sent: this engine's themes follow it.
    context.themes().setDark(state->dark());
    delete warmup.data();
    warmRemote->deleteLater();
    if (!showApp(context, state)) {
        delete state;
        host->close();
        co_return;
    }
    state->setLocalization(context.localizationScope());
    host->watchSize([link](QSizeF size) { if (link) link->setSize(size); },
                    [link](bool maximized) { if (link) link->setMaximized(maximized); },
                    [link](bool focused) { if (link) link->setFocused(focused); });
    // Shown once the real view is in.
    const QVariantMap request = revealRequest(*snapshot);
    QTimer::singleShot(0, &context, [host, request] { host->reveal(request); });
}

void MailComposeWindow::reveal(const QVariantMap& request) const
{
    this->request(QStringLiteral("show"), request);
}

void MailComposeWindow::watchSize(std::function<void(QSizeF)> size, std::function<void(bool)> maximized,
                                  std::function<void(bool)> focused) const
{
    m_channel.setMethodCallHandler([size, maximized, focused](const QString& method,
                                                              const QVariant& argument) -> QCoro::Task<QVariant> {
        if (method == QLatin1String("resized")) {
            const QVariantMap map = argument.toMap();
            if (size)
                size(QSizeF(map.value(QStringLiteral("width")).toDouble(), map.value(QStringLiteral("height")).toDouble()));
        } else if (method == QLatin1String("maximized")) {
            if (maximized)
                maximized(argument.toBool());
        } else if (method == QLatin1String("focused")) {
            if (focused)
                focused(argument.toBool());
        }
        co_return QVariant();
    });
}

void MailComposeWindow::focus() const
{
    request(QStringLiteral("focus"));
}

void MailComposeWindow::setTitle(const QString& title) const
{
    request(QStringLiteral("setTitle"), title);
}

void MailComposeWindow::close() const
{
    request(QStringLiteral("close"));
}

void MailComposeWindow::request(const QString& method, const QVariant& argument) const
{
    auto sending = [](MethodChannel channel, QString method, QVariant argument) -> QCoro::Task<void> {
        try {
            co_await channel.invokeMethod(std::move(method), std::move(argument));
        } catch (...) {
            // A host without the compose-window plug-in: nothing to size.
        }
    };
    DetachedTask::start(sending(m_channel, method, argument));
}

} // namespace mervanta
