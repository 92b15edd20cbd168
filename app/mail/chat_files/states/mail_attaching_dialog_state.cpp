#include "app/mail/chat_files/states/mail_attaching_dialog_state.h"

#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/widgets/engine_context.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace mervanta {

MailAttachingDialogState::MailAttachingDialogState(int total, QObject* parent) : QObject(parent), m_total(total) {}

MailAttachingDialogState::~MailAttachingDialogState()
{
    takeOff();
}

void MailAttachingDialogState::setProgress(int progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

AppNavigator* MailAttachingDialogState::show(AppRouter* router)
{
    if (!router || m_pageStack || m_closed)
        return m_pageStack;
    m_pageStack = router->rootNavigator();
    if (!m_pageStack)
        return nullptr;
    m_pageStack->dialogOpened(this);
    makeView(*router);
    emit openChanged();
    return m_pageStack;
}

void MailAttachingDialogState::makeView(AppRouter& router)
{
    // The router of a window's engine belongs to that engine's context.
    auto* context = qobject_cast<EngineContext*>(router.parent());
    QQmlEngine* engine = context ? context->engine() : nullptr;
    QQuickItem* host = context ? context->contentParent() : nullptr;
    if (!engine || !host)
        return;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Mervanta/Mail/chat_files/qml/MailAttachingDialog.qml")));
    m_view = component.createWithInitialProperties(
        {{QStringLiteral("dialogState"), QVariant::fromValue(this)}, {QStringLiteral("parent"), QVariant::fromValue(host)}},
        qmlContext(host) ? qmlContext(host) : engine->rootContext());
    if (!m_view) {
        qWarning("mail attaching dialog: %s", qPrintable(component.errorString()));
        return;
    }
    // The window's content owns it, so that it goes with the window.
    m_view->setParent(host);
    QMetaObject::invokeMethod(m_view, "open");
}

void MailAttachingDialogState::close()
{
    if (takeOff())
        emit openChanged();
}

bool MailAttachingDialogState::takeOff()
{
    if (m_closed || !m_pageStack)
        return false;
    m_closed = true;
    // A stack that was replaced meanwhile no longer holds the dialog: then
    // nothing is taken off.
    m_pageStack->dialogClosed(this);
    // The view goes now, not later: the flow lets this state go right
    // after closing, and a view left behind would read a state that is
    // gone.
    if (m_view) {
        QMetaObject::invokeMethod(m_view, "close");
        delete m_view.data();
    }
    return true;
}

} // namespace mervanta

#include "moc_mail_attaching_dialog_state.cpp"
