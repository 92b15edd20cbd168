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
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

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

    // The composer is built once while the window is still hidden, on a
    // proxy that never connects.
    auto* warmRemote = new MailComposeRemote(MultiWindowFacility::instance().windowChannel(QStringLiteral("mail_compose/warmup")),
                                             MailDirectory::of(context), &context);
    auto* warmState = new MailComposeWindowAppState(warmRemote, ThemeMode::system, std::nullopt, {}, true);
    QPointer<QQuickItem> warmup = showApp(context, warmState);
    if (!warmup)
        delete warmState;
    if (warmup)
        warmup->setObjectName(QStringLiteral("warmup"));

    const std::optional<QVariantMap> snapshot = co_await remote->connect();
    if (!guard || !link)
        co_return;
    if (!snapshot) {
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
