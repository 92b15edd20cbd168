/*
 * Hooks method calls made from QML into one QQmlNotifier per object, so the expressions that made
 * them run again on notify().
 */
#include "app/l10n/qml_language_watch.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <private/qqmlengine_p.h>
#include <private/qqmljavascriptexpression_p.h>
#include <private/qqmlnotifier_p.h>

namespace mervanta {

QmlLanguageWatch::QmlLanguageWatch()
    : m_notifier(std::make_unique<QQmlNotifier>())
{
}

QmlLanguageWatch::~QmlLanguageWatch() = default;

void QmlLanguageWatch::capture(const QObject* reader) const
{
    // An object QML calls has a JavaScript wrapper, which knows its engine.
    auto* engine = qobject_cast<QQmlEngine*>(qjsEngine(reader));
    if (engine == nullptr)
        return;
    // The pointer is null while no expression is collecting its dependencies; the call then leaves
    // no subscription.
    if (QQmlPropertyCapture* capture = QQmlEnginePrivate::get(engine)->propertyCapture)
        capture->captureProperty(m_notifier.get());
}

void QmlLanguageWatch::notify()
{
    m_notifier->notify();
}

} // namespace mervanta
