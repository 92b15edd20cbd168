#include "app/contacts/states/contact_by_uid_state.h"
#include "app/core/core_service.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/ui/engine_context.h"
#include "app/ui/my_app_state.h"
#include "tests/support/test_uids.h"
#include "tests/support/view_test_registry.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

using namespace mervanta;

// What the views' tests may do beyond QML: hand a followed contact its
// snapshot, as the session would.
class ContactsViewsHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE bool deliver(QObject* state, const QString& display, bool isGroup = false)
    {
        auto* contact = qobject_cast<ContactByUidState*>(state);
        if (!contact)
            return false;
        contact->setContact(display, isGroup);
        return true;
    }
};

// Each engine gets the context and root view state that the views read
// (catalogue, theme, router); no session is open, so the views show what
// they show before their streams deliver.
class ContactsViewsSetup : public QObject {
    Q_OBJECT

public:
    ContactsViewsSetup()
    {
        RuntimeFolder::ensureEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        CoreService::instance().resetForTest();
        auto* context = new EngineContext(engine, new FakeWindowManager(engine), engine);
        context->uidText = [](const QString& text) {
            return test::isTestUid(text) ? std::optional<QString>(text) : std::nullopt;
        };
        context->setAppState(new MyAppState(*context, context));
        engine->rootContext()->setContextProperty(QStringLiteral("contactsHost"), new ContactsViewsHost(engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(contacts_views, ContactsViewsSetup)
#include "tst_contacts_views.moc"
