/*
 * Prepares each QML engine that a view test runs in. For every engine the core service is reset
 * first, then the area's answers are set, then the context and root view state are built on them,
 * and the area's own objects come last. Work for the whole run happens once, ahead of the first
 * reset.
 */
#include "tests/support/view_test_setup.h"

#include "api/contacts/uid.h"
#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "tests/support/test_uids.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

namespace mervanta::test {

ViewTestSetup::ViewTestSetup(Uids uids)
    : m_uids(uids)
{
    RuntimeFolder::ensureEnvironment();
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

void ViewTestSetup::qmlEngineAvailable(QQmlEngine* engine)
{
    engine->addImportPath(QStringLiteral("qrc:/"));
    if (!m_prepared) {
        m_prepared = true;
        prepareRun();
    }
    CoreService::instance().resetForTest();
    prepareCore();
    auto* context = new EngineContext(engine, new FakeWindowManager(engine), engine);
    switch (m_uids) {
    case Uids::core:
        break;
    case Uids::tests:
        context->uidText = [](const QString& text) {
            // Text in braces is refused: "{0f8fad5b-...}" gives no identifier, while the same text
            // without braces is returned unchanged.
            return isTestUid(text) ? std::optional<QString>(text) : std::nullopt;
        };
        break;
    case Uids::parsed:
        context->uidText = [](const QString& text) -> std::optional<QString> {
            const std::optional<Uid> uid = Uid::parse(text);
            // Hands back the parsed identifier's own text rather than the input.
            return uid ? std::optional<QString>(uid->toString()) : std::nullopt;
        };
        break;
    }
    context->setAppState(new RootViewState(*context, context));
    addHosts(*engine, *context);
}

void ViewTestSetup::prepareRun() {}

void ViewTestSetup::prepareCore() {}

void TwoUserViewTestSetup::prepareRun()
{
    // Both accounts must be open before the contact is added, and useSessions() relies on both
    // steps.
    m_users.open({"ben", "ann"});
    m_users.addContacts("ann", {"ben"});
    useSessions();
}

void ViewTestSetup::expose(QQmlEngine& engine, const char* name, QObject* object)
{
    // Set on the root context, so every component of this engine sees the name; the engine does
    // not take ownership of the object.
    engine.rootContext()->setContextProperty(QString::fromLatin1(name), object);
}

} // namespace mervanta::test

#include "moc_view_test_setup.cpp"
