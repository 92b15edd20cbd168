// The views' items as assistive technology reads them: password fields that
// never give their text away and keep their names, disabled controls that
// say so.

#include "app/widgets/accessible_quick_items.h"
#include "tests/support/test_registry.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace mervanta;

namespace {

// What reached the platform's bridge: the text changes, per object.
struct TextChange {
    QObject* object;
    QString removed;
    QString inserted;
};
QList<TextChange> textChanges;

void recordTextChanges(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
        textChanges.append({event->object(), {}, static_cast<QAccessibleTextInsertEvent*>(event)->textInserted()});
        break;
    case QAccessible::TextRemoved:
        textChanges.append({event->object(), static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved(), {}});
        break;
    case QAccessible::TextUpdated: {
        const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        textChanges.append({event->object(), update->textRemoved(), update->textInserted()});
        break;
    }
    default:
        break;
    }
}

const QString secret = QStringLiteral("hunter2 x");

} // namespace

class TestAccessibleQuickItems : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // A window of the controls under test, shown and in focus.
    QQuickItem* show(const QByteArray& qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\n" + qml, QUrl());
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 300);
        root->setParentItem(m_window->contentItem());
        root->setParent(m_window.get());
        m_window->show();
        m_window->requestActivate();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        return root;
    }

    void type(const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(m_window.get(), character.toLatin1());
    }

    static QAccessibleInterface* accessible(QQuickItem* root, const char* name)
    {
        auto* item = root->findChild<QQuickItem*>(QLatin1String(name));
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }

    // Every way the text interface hands out text, from start to end.
    static QStringList readings(QAccessibleInterface* node)
    {
        QStringList read{node->text(QAccessible::Value)};
        QAccessibleTextInterface* text = node->textInterface();
        if (!text)
            return read;
        const int count = text->characterCount();
        read << text->text(0, count) << text->text(0, -1) << text->text(2, 5);
        for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
                                    QAccessible::NoBoundary}) {
            for (int offset : {-1, 0, 3, count - 1, count}) {
                int start = 0;
                int end = 0;
                read << text->textAtOffset(offset, boundary, &start, &end)
                     << text->textBeforeOffset(offset, boundary, &start, &end)
                     << text->textAfterOffset(offset, boundary, &start, &end);
            }
        }
        return read;
    }

    // Whether any of `texts` holds a piece of the secret: a word of it, or
    // a character that is in no mask.
    static bool tellsSecret(const QStringList& texts)
    {
        for (const QString& text : texts) {
            for (const QString& piece : {QStringLiteral("hunter"), QStringLiteral("2"), QStringLiteral("x"),
                                         QStringLiteral("h")}) {
                if (text.contains(piece))
                    return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // The bridge of these tests records what it is told; the items
        // report changes only while assistive technology listens.
        QAccessible::installUpdateHandler(recordTextChanges);
        AccessibleQuickItems::install();
        AccessibleQuickItems::install();
        QAccessible::setActive(true);
    }

    void cleanup()
    {
        m_window.reset();
        textChanges.clear();
    }

    // A field whose echo mode hides its text answers every reading with
    // the mask it shows, typed into or set, and names itself after its
    // caption; shown, it reads as any field.
    void hiddenFieldsReadAsTheirMask_data()
    {
        QTest::addColumn<QString>("echoMode");
        QTest::addColumn<QString>("mask");
        QTest::newRow("password") << "Password" << QString(secret.size(), QChar(u'*'));
        QTest::newRow("password shown while edited") << "PasswordEchoOnEdit" << QString(secret.size(), QChar(u'*'));
        QTest::newRow("no echo") << "NoEcho" << QString();
    }
    void hiddenFieldsReadAsTheirMask()
    {
        QFETCH(QString, echoMode);
        QFETCH(QString, mask);
        QQuickItem* root = show(QStringLiteral(R"(
Column {
    TextField {
        objectName: "user"
        width: 300
        placeholderText: "User name"
        Accessible.name: placeholderText
    }
    TextField {
        objectName: "password"
        width: 300
        echoMode: TextInput.%1
        passwordCharacter: "*"
        placeholderText: "Confirm Password"
        Accessible.name: placeholderText
    }
}
)")
                                     .arg(echoMode)
                                     .toUtf8());
        QVERIFY(root);
        auto* field = root->findChild<QQuickItem*>(QStringLiteral("password"));
        field->forceActiveFocus();
        type(secret.left(4));
        QTRY_COMPARE(field->property("text").toString(), secret.left(4));
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        type(secret.mid(3));
        QTRY_COMPARE(field->property("text").toString(), secret);

        QAccessibleInterface* node = accessible(root, "password");
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::EditableText);
        QVERIFY(node->state().passwordEdit);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Confirm Password"));
        QCOMPARE(node->text(QAccessible::Value), mask);
        QVERIFY(node->textInterface());
        QCOMPARE(node->textInterface()->characterCount(), int(mask.size()));
        QCOMPARE(node->textInterface()->text(0, node->textInterface()->characterCount()), mask);
        QVERIFY2(!tellsSecret(readings(node)), qPrintable(readings(node).join(QLatin1Char('|'))));

        // The changes the field reports as the user types and erases reach
        // the bridge masked, at their places. (The items report changes only
        // while a reader listens, which no platform of the tests has: the
        // changes are handed over here as the items would.)
        textChanges.clear();
        QAccessibleTextInsertEvent inserted(field, 2, QStringLiteral("nter"));
        AccessibleQuickItems::report(&inserted);
        QAccessibleTextRemoveEvent removed(field, 1, QStringLiteral("un"));
        AccessibleQuickItems::report(&removed);
        QAccessibleTextUpdateEvent updated(field, 0, QStringLiteral("hunter"), QStringLiteral("hunter2 x"));
        AccessibleQuickItems::report(&updated);
        const QString star(1, QChar(u'*'));
        const QList<std::pair<QString, QString>> told{
            {QString(), mask.isEmpty() ? QString() : star.repeated(4)},
            {mask.isEmpty() ? QString() : star.repeated(2), QString()},
            {mask.isEmpty() ? QString() : star.repeated(6), mask}};
        QCOMPARE(textChanges.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i) {
            QCOMPARE(textChanges[i].object, field);
            QCOMPARE(textChanges[i].removed, told[i].first);
            QCOMPARE(textChanges[i].inserted, told[i].second);
        }

        // Set rather than typed, the text stays hidden all the same.
        field->setProperty("text", QStringLiteral("hunter2 hunter2"));
        QVERIFY(!tellsSecret(readings(node)));

        // The eye pressed, the field shows its text to everyone.
        field->setProperty("echoMode", 0);
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("hunter2 hunter2"));
        QCOMPARE(node->textInterface()->text(0, 7), QStringLiteral("hunter2"));
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Confirm Password"));

        // An ordinary field beside it reads as it always did, and its
        // changes reach the bridge as they are.
        textChanges.clear();
        auto* userField = root->findChild<QQuickItem*>(QStringLiteral("user"));
        QAccessibleTextInsertEvent typedName(userField, 0, QStringLiteral("ann"));
        AccessibleQuickItems::report(&typedName);
        QCOMPARE(textChanges.size(), 1);
        QCOMPARE(textChanges.first().inserted, QStringLiteral("ann"));
        QAccessibleInterface* user = accessible(root, "user");
        QVERIFY(user);
        root->findChild<QQuickItem*>(QStringLiteral("user"))->setProperty("text", QStringLiteral("ann"));
        QCOMPARE(user->text(QAccessible::Value), QStringLiteral("ann"));
        QCOMPARE(user->textInterface()->text(0, 3), QStringLiteral("ann"));
        QCOMPARE(user->text(QAccessible::Name), QStringLiteral("User name"));
        QVERIFY(!user->state().passwordEdit);
    }

    // A disabled control, or one inside a disabled container, says it is
    // disabled; enabled again, it says so at once.
    void disabledControlsSayDisabled()
    {
        QQuickItem* root = show(R"(
Column {
    property alias groupEnabled: group.enabled
    Button { objectName: "on"; text: "Send"; Accessible.name: text }
    Button { objectName: "off"; text: "Delete"; enabled: false; Accessible.name: text }
    CheckBox { objectName: "offCheck"; text: "Online"; enabled: false; Accessible.name: text }
    TextField { objectName: "offField"; placeholderText: "Name"; enabled: false; Accessible.name: placeholderText }
    Item {
        id: group
        width: 100
        height: 40
        enabled: false
        Button { objectName: "inside"; text: "Call"; Accessible.name: text }
    }
}
)");
        QVERIFY(root);
        const QList<std::pair<const char*, bool>> cases{
            {"on", false}, {"off", true}, {"offCheck", true}, {"offField", true}, {"inside", true}};
        for (const auto& [name, disabled] : cases) {
            QAccessibleInterface* node = accessible(root, name);
            QVERIFY2(node, name);
            QVERIFY2(node->state().disabled == disabled, name);
        }
        root->setProperty("groupEnabled", true);
        QVERIFY(!accessible(root, "inside")->state().disabled);
    }

    // A list row that is a button is pressed as a button is: the reader's
    // press clicks it. A row that is no button offers no press.
    void listRowsThatAreButtonsPress()
    {
        QQuickItem* root = show(R"(
Column {
    property int clicks: 0
    ItemDelegate { objectName: "row"; text: "Inbox"; Accessible.name: text; onClicked: parent.clicks += 1 }
    Rectangle { objectName: "plain"; width: 10; height: 10; Accessible.role: Accessible.ListItem; Accessible.name: "Plain" }
}
)");
        QVERIFY(root);
        QAccessibleInterface* row = accessible(root, "row");
        QVERIFY(row && row->actionInterface());
        QCOMPARE(row->role(), QAccessible::ListItem);
        QVERIFY(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(root->property("clicks").toInt(), 1);
        QAccessibleInterface* plain = accessible(root, "plain");
        QVERIFY(plain);
        QVERIFY(!plain->actionInterface() ||
                !plain->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // A reader's press clicks a button once, as the pointer does, whatever
    // its content, toggling a checkable one first; a button whose view
    // handles the press itself gets that handler alone; a disabled one
    // does nothing.
    void readersPressClicksButtons_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("checked");
        QTest::newRow("plain") << QByteArray("Button { text: \"Send\" }") << 1 << false;
        QTest::newRow("own content") << QByteArray("Button { text: \"Send\"; contentItem: Label { text: \"SEND\" } }")
                                     << 1 << false;
        QTest::newRow("checkable") << QByteArray("Button { text: \"Favorite\"; checkable: true }") << 1 << true;
        QTest::newRow("own press handler")
            << QByteArray("Button { text: \"Back\"; Accessible.onPressAction: root.clicks += 10 }") << 10 << false;
        QTest::newRow("disabled") << QByteArray("Button { text: \"Send\"; enabled: false }") << 0 << false;
    }
    void readersPressClicksButtons()
    {
        QFETCH(QByteArray, button);
        QFETCH(int, clicks);
        QFETCH(bool, checked);
        button.insert(button.indexOf('{') + 1, " objectName: \"button\"; Accessible.name: text; onClicked: root.clicks += 1; ");
        QQuickItem* root = show("Item {\n    id: root\n    property int clicks: 0\n    " + button + "\n}\n");
        QVERIFY(root);
        QAccessibleInterface* node = accessible(root, "button");
        QVERIFY(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(root->property("clicks").toInt(), clicks);
        auto* control = root->findChild<QQuickItem*>(QStringLiteral("button"));
        QCOMPARE(control->property("checked").toBool(), checked);
    }

    // While a modal popup shows, the page behind it is hidden from a reader
    // (it cannot be reached until the popup closes); the popup's own
    // controls show. A popup that is not modal hides nothing.
    void pageBehindAModalPopupIsHidden_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("modeless") << false;
    }
    void pageBehindAModalPopupIsHidden()
    {
        QFETCH(bool, modal);
        QQuickItem* root = show(R"(
Item {
    anchors.fill: parent
    property alias popupModal: popup.modal
    property Item insideItem: inside
    Button { objectName: "behind"; text: "Behind"; Accessible.name: text }
    Popup {
        id: popup
        objectName: "popup"
        width: 200; height: 100
        Button { id: inside; text: "Inside"; Accessible.name: text }
    }
}
)");
        QVERIFY(root);
        root->setProperty("popupModal", modal);
        const auto hidden = [&](const char* name) {
            QAccessibleInterface* node = qstrcmp(name, "inside") == 0
                ? QAccessible::queryAccessibleInterface(root->property("insideItem").value<QQuickItem*>())
                : accessible(root, name);
            return !node || node->state().invisible;
        };
        QVERIFY(!hidden("behind"));
        QObject* popup = root->findChild<QObject*>(QStringLiteral("popup"));
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(hidden("behind"), modal);
        QVERIFY(!hidden("inside"));
        QMetaObject::invokeMethod(popup, "close");
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(!hidden("behind"));
    }
};

MERVANTA_TEST_MAIN(TestAccessibleQuickItems)
#include "tst_accessible_quick_items.moc"
