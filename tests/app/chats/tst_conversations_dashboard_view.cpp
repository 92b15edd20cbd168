// The conversations dashboard's views over the real local core in a window:
// rows with their titles, previews and pills, the search, the selection bar
// the dashboard publishes, the right-click selection and the kept offset.
// Any warning the views print fails the run.

#include "app/chats/dashboard/states/conversations_dashboard_state.h"
#include "app/core/core_service.h"
#include "app/platform/runtime_folder.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/theme/app_themes.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/page_storage.h"
#include "app/widgets/dashboard_selection.h"
#include "app/widgets/select_participants_extra.h"
#include "tests/support/fail_on_warnings.h"
#include "tests/support/local_core.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"
#include "tests/support/view_window.h"

#include <QFont>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

using namespace mervanta;
using mervanta::test::LocalCore;
using mervanta::test::OpenAccounts;
using mervanta::test::spinUntil;
using mervanta::test::ViewWindow;

namespace {

QQuickItem* findNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Texts of the visible items named `name` under `root`.
QStringList visibleTexts(QQuickItem* root, const QString& name)
{
    QStringList texts;
    if (!root || !root->isVisible())
        return texts;
    if (root->objectName() == name)
        texts << root->property("text").toString();
    for (QQuickItem* child : root->childItems())
        texts << visibleTexts(child, name);
    return texts;
}

} // namespace

class ConversationsDashboardViewTest : public QObject {
    Q_OBJECT

public:
    ConversationsDashboardViewTest() { RuntimeFolder::ensureEnvironment(); }

private:
    OpenAccounts m_people;
    std::unique_ptr<ViewWindow> m_view;

    QString append(const QString& name, const QJsonObject& payload, bool read)
    {
        const QJsonObject answer = LocalCore::control({{"cmd", "append_item"},
                                                       {"conversation", m_people.uid(name).toString()},
                                                       {"payload", payload},
                                                       {"read", read}});
        return answer.value("id").toString();
    }

    std::unique_ptr<QQuickItem> makeDashboard(qreal height = 600)
    {
        QString error;
        std::unique_ptr<QQuickItem> item =
            m_view->place(QUrl("qrc:/Mervanta/Chats/dashboard/qml/ConversationsDashboard.qml"), &error, height);
        if (!item) {
            qDebug().noquote() << error;
        }
        return item;
    }

    static ConversationsDashboardState* stateOf(QQuickItem* dashboard)
    {
        return dashboard->property("dashboardState").value<ConversationsDashboardState*>();
    }

    // A right click starts the selection only once the row's contact and
    // conversation have both arrived (a row shows its title from the contact
    // alone), so the click is repeated until the selection starts. The tap
    // handler acts within the click, so a click that took effect is never
    // followed by another.
    bool rightClickUntilSelecting(QQuickItem* row, ConversationsDashboardState* state)
    {
        for (int attempt = 0; attempt < 100 && !state->selecting(); ++attempt) {
            QTest::mouseClick(&m_view->window(), Qt::RightButton, {},
                              row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
            if (!state->selecting())
                QTest::qWait(100);
        }
        return state->selecting();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"anna", "bert", "viewer"});
        m_people.addContacts("viewer", {"anna", "bert"});
        append("anna", {{"kind", "text"}, {"text", "<b>not bold</b>"}}, false);
        for (int i = 0; i < 120; ++i)
            append("bert", {{"kind", "text"}, {"text", QStringLiteral("n%1").arg(i)}}, false);
        append("bert", {{"kind", "callLog"}, {"endReason", 0}}, false);

        qInstallMessageHandler(test::failOnWarnings);
        m_view = std::make_unique<ViewWindow>(QSize(360, 600));
        m_view->window().show();
    }

    void cleanupTestCase()
    {
        m_view.reset();
    }

    void rowsShowTitlesPreviewsAndPills()
    {
        std::unique_ptr<QQuickItem> dashboard = makeDashboard();
        QVERIFY(dashboard);
        QVERIFY(spinUntil([&] { return visibleTexts(dashboard.get(), "rowTitle").size() == 2; }));
        QVERIFY(spinUntil([&] {
            return visibleTexts(dashboard.get(), "rowTitle") == QStringList({"bert User", "anna User"});
        }));
        // Peer text is shown as written, never as markup.
        QVERIFY(visibleTexts(dashboard.get(), "rowPreview").contains("<b>not bold</b>"));
        QCOMPARE(visibleTexts(dashboard.get(), "unreadCount"), (QStringList{"120", "1"}));
        QCOMPARE(visibleTexts(dashboard.get(), "missedCount"), QStringList{"1"});

        // The search hides rows without changing the count.
        ConversationsDashboardState* state = stateOf(dashboard.get());
        state->setSearchText("ANN");
        QVERIFY(spinUntil([&] { return visibleTexts(dashboard.get(), "rowTitle") == QStringList{"anna User"}; }));
        state->setSearchText("");
        QVERIFY(spinUntil([&] { return visibleTexts(dashboard.get(), "rowTitle").size() == 2; }));
    }

    void selectionBarOffersTheActionsThatApply()
    {
        std::unique_ptr<QQuickItem> dashboard = makeDashboard();
        ConversationsDashboardState* state = stateOf(dashboard.get());
        QVERIFY(spinUntil([&] { return visibleTexts(dashboard.get(), "rowTitle").size() == 2; }));
        // A right click on anna's row starts the selection.
        QQuickItem* row = findNamed(dashboard.get(), "conversationRow_" + m_people.uid("anna").toString());
        QVERIFY(row);
        QVERIFY(rightClickUntilSelecting(row, state));
        QVERIFY(DashboardSelection::instance().published());
        QVERIFY(spinUntil([&] { return findNamed(row, "selectedAvatar")->isVisible(); }));

        // The shell makes the bar from the published component.
        QQmlComponent* builder = DashboardSelection::instance().slot()->builder();
        QVERIFY(builder);
        std::unique_ptr<QObject> bar(builder->create(qmlContext(dashboard.get())));
        QVERIFY(bar);
        auto* barItem = qobject_cast<QQuickItem*>(bar.get());
        barItem->setParentItem(m_view->window().contentItem());
        barItem->setWidth(360);
        const QStringList labels = visibleTexts(barItem, "selectionLabel");
        QCOMPARE(labels, (QStringList{"Read", "Share", "Hide", "Delete", "Cancel"}));
        // Cancel ends the selection.
        QQuickItem* cancel = findNamed(barItem, "selectionButton_Cancel");
        QVERIFY(cancel);
        const QPointF cancelCentre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
        QTest::mouseClick(&m_view->window(), Qt::LeftButton, {}, cancelCentre.toPoint());
        QVERIFY(spinUntil([&] { return !state->selecting(); }));
        QVERIFY(!DashboardSelection::instance().published());
    }

    // The bar's Share opens the participant picker, as the contact
    // dashboard's does: its page, titled for choosing contacts, with the
    // Chats tab and groups, ticks into the list the share waits on.
    void shareOpensTheParticipantPicker()
    {
        AppRouter* router = m_view->context().router();
        router->go("/conversations");
        std::unique_ptr<QQuickItem> dashboard = makeDashboard();
        ConversationsDashboardState* state = stateOf(dashboard.get());
        QVERIFY(spinUntil([&] { return visibleTexts(dashboard.get(), "rowTitle").size() == 2; }));
        QQuickItem* row = findNamed(dashboard.get(), "conversationRow_" + m_people.uid("anna").toString());
        QVERIFY(row);
        QVERIFY(rightClickUntilSelecting(row, state));
        std::unique_ptr<QObject> bar(DashboardSelection::instance().slot()->builder()->create(qmlContext(dashboard.get())));
        auto* barItem = qobject_cast<QQuickItem*>(bar.get());
        barItem->setParentItem(m_view->window().contentItem());
        barItem->setWidth(360);
        QQuickItem* share = findNamed(barItem, "selectionButton_Share");
        QVERIFY(share);
        QTest::mouseClick(&m_view->window(), Qt::LeftButton, {},
                          share->mapToScene(QPointF(share->width() / 2, share->height() / 2)).toPoint());
        QVERIFY(spinUntil([&] { return router->location() == "/contacts/group/select-participants"; }));
        QVERIFY(!state->selecting());
        bar.reset();

        // The page the shell would show for the route (the contacts branch's).
        RoutePage* route = router->branchNavigator(1)->topPage();
        QVERIFY(route);
        QCOMPARE(route->location(), QString("/contacts/group/select-participants"));
        QQmlComponent component(&m_view->engine(), route->page());
        std::unique_ptr<QObject> pickerObject(
            component.createWithInitialProperties({{"route", QVariant::fromValue(route)}}));
        QVERIFY2(pickerObject, qPrintable(component.errorString()));
        auto* picker = qobject_cast<QQuickItem*>(pickerObject.get());
        picker->setParentItem(m_view->window().contentItem());
        picker->setSize(QSizeF(360, 600));
        QCOMPARE(picker->property("title").toString(), QString("Select Contact"));
        QVERIFY(findNamed(picker, "contactTab_conversations"));
        QVERIFY(findNamed(picker, "contactTab_groups"));
        // The Contacts tab (the Chats tab reads the signed-in service's
        // session, which this test does not open).
        QQuickItem* contactsTab = findNamed(picker, "contactTab_contacts");
        QVERIFY(contactsTab);
        QTest::mouseClick(&m_view->window(), Qt::LeftButton, {},
                          contactsTab->mapToScene(QPointF(contactsTab->width() / 2, contactsTab->height() / 2)).toPoint());
        QQuickItem* bert = nullptr;
        QVERIFY(spinUntil([&] {
            bert = findNamed(picker, "contactRow_" + m_people.uid("bert").toString());
            return bert && bert->isVisible() && bert->height() > 0;
        }));
        QTest::mouseClick(&m_view->window(), Qt::LeftButton, {},
                          bert->mapToScene(QPointF(bert->width() / 2, bert->height() / 2)).toPoint());
        // The tick lands in the list the share waits on; its Done and the
        // sending are the state test's (sending needs the signed-in
        // service's session). Back closes the picker and sends nothing.
        auto* extra = qobject_cast<SelectParticipantsExtra*>(route->extra().value<QObject*>());
        QVERIFY(extra);
        QVERIFY(spinUntil([&] { return extra->participants()->contains(m_people.uid("bert").toString()); }));
        QVERIFY(findNamed(picker, "selectParticipantsDone"));
        router->pop();
        QVERIFY(spinUntil([&] { return router->location() != "/contacts/group/select-participants"; }));
        pickerObject.reset();
        router->go("/conversations");
    }

    void offsetSurvivesTheDashboardMadeAnew()
    {
        // 150 pixels: the search bar and room for less than two rows.
        PageStorage* storage = m_view->engine().singletonInstance<PageStorage*>(qmlTypeId("Mervanta", 1, 0, "PageStorage"));
        QVERIFY(storage);
        {
            std::unique_ptr<QQuickItem> dashboard = makeDashboard(150);
            auto* list = findNamed(dashboard.get(), "conversationsList");
            QVERIFY(spinUntil([&] { return list->property("contentHeight").toDouble() > list->height(); }));
            QCOMPARE(list->property("contentY").toDouble(), 0.0);
            list->setProperty("contentY", 30.0);
            QCOMPARE(storage->offset("conversations_list"), 30.0);
        }
        std::unique_ptr<QQuickItem> dashboard = makeDashboard(150);
        auto* list = findNamed(dashboard.get(), "conversationsList");
        QVERIFY(spinUntil([&] { return list->property("contentY").toDouble() == 30.0; }));
    }

    // A change of the text size reaches the rows at once; at the large size
    // the time column keeps its whole text (its width is the text's) and
    // the title its name, while a long preview gives way with an ellipsis.
    // (A guard: the row's layout already gives the time its text's width.)
    void largeTextKeepsTheTimeAndTheName()
    {
        append("anna", {{"kind", "text"}, {"text", QStringLiteral("a long preview of the weekend ").repeated(12)}}, true);
        auto* themes = m_view->engine().singletonInstance<AppThemes*>(qmlTypeId("Mervanta", 1, 0, "AppThemes"));
        QVERIFY(themes);
        std::unique_ptr<QQuickItem> dashboard = makeDashboard();
        QQuickItem* row = nullptr;
        QVERIFY(spinUntil([&] {
            row = findNamed(dashboard.get(), "conversationRow_" + m_people.uid("anna").toString());
            return row && visibleTexts(row, "rowPreview").value(0).startsWith("a long preview");
        }));
        QQuickItem* title = findNamed(row, "rowTitle");
        QQuickItem* time = findNamed(row, "rowTime");
        QQuickItem* preview = findNamed(row, "rowPreview");
        QVERIFY(title && time && preview);
        const auto pixels = [](QQuickItem* text) { return text->property("font").value<QFont>().pixelSize(); };
        const int titleSize = pixels(title);
        const int timeSize = pixels(time);
        QCOMPARE(pixels(preview), 14);
        themes->setTextScale(1.2);
        const auto restore = qScopeGuard([themes] { themes->setTextScale(1.0); });
        QCOMPARE(pixels(title), qRound(titleSize * 1.2));
        QCOMPARE(pixels(time), qRound(timeSize * 1.2));
        QVERIFY(pixels(preview) > 14);
        QTest::qWait(100);
        QVERIFY2(!time->property("truncated").toBool(),
                 qPrintable(QStringLiteral("time %1 of %2").arg(time->width()).arg(time->implicitWidth())));
        QVERIFY(time->width() >= time->implicitWidth());
        QVERIFY2(!title->property("truncated").toBool(),
                 qPrintable(QStringLiteral("title %1 of %2").arg(title->width()).arg(title->implicitWidth())));
        QVERIFY(preview->property("truncated").toBool());
        // The trailing column ends 16 pixels from the row's end.
        const QPointF timeEnd = time->mapToItem(row, QPointF(time->width(), 0));
        QVERIFY2(qAbs(timeEnd.x() - (row->width() - 16)) < 1, qPrintable(QString::number(timeEnd.x())));
    }
};

MERVANTA_TEST_MAIN(ConversationsDashboardViewTest)
#include "tst_conversations_dashboard_view.moc"
