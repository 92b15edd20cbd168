/*
 * Creates the picker from QML inside a given window and suspends as a coroutine until a small
 * answer object is settled. The dialog's finished signal and its destruction both lead to that
 * object, and whichever comes first decides the result.
 */
#include "app/shell/mail_contact_picker_dialog.h"

#include "app/widgets/participant_list.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace mervanta {

namespace mail_contact_picker_detail {

// The engine that made the window or its content.
QQmlEngine* engineOf(QQuickWindow& window)
{
    // A window made outside QML has no engine of its own, so the direct children of its content
    // are asked next; deeper items are not searched.
    if (QQmlEngine* engine = qmlEngine(&window))
        return engine;
    for (QQuickItem* item : window.contentItem()->childItems()) {
        if (QQmlEngine* engine = qmlEngine(item))
            return engine;
    }
    return nullptr;
}

} // namespace mail_contact_picker_detail

void MailContactPickerAnswer::give(bool confirmed)
{
    // A destruction after finished(true) arrives here as false; the first answer must stand.
    if (m_given)
        return;
    m_given = true;
    m_confirmed = confirmed;
    // Sent last, because the waiter reads confirmed() once it wakes.
    emit answered();
}

QCoro::Task<bool> showMailContactPickerDialog(QPointer<QWindow> window, QPointer<ParticipantList> selection)
{
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.data());
    QQmlEngine* engine = quickWindow ? mail_contact_picker_detail::engineOf(*quickWindow) : nullptr;
    if (!engine || !selection)
        co_return false;
    QQuickItem* host = quickWindow->contentItem();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Mervanta/Shell/qml/MailContactPickerDialog.qml")));
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("selection"), QVariant::fromValue(selection.data())},
         {QStringLiteral("parent"), QVariant::fromValue(host)}},
        qmlContext(host) ? qmlContext(host) : engine->rootContext());
    if (!dialog) {
        qWarning("mail contact picker: %s", qPrintable(component.errorString()));
        co_return false;
    }
    // The window's content owns it, so that it goes with the window.
    dialog->setParent(host);
    auto answer = std::make_unique<MailContactPickerAnswer>();
    // The signal is declared in QML, so it is connected by its signature text.
    QObject::connect(dialog, SIGNAL(finished(bool)), answer.get(), SLOT(give(bool)));
    MailContactPickerAnswer* waiting = answer.get();
    QObject::connect(dialog, &QObject::destroyed, waiting, [waiting] { waiting->give(false); });
    QMetaObject::invokeMethod(dialog, "open");
    // Waiting for a signal that was already sent during open would never end.
    if (!answer->given())
        co_await qCoro(waiting, &MailContactPickerAnswer::answered);
    // Null when the window took the dialog with it.
    if (dialog)
        dialog->deleteLater();
    co_return answer->confirmed();
}

} // namespace mervanta

#include "moc_mail_contact_picker_dialog.cpp"
