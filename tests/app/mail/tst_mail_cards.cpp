// The contact cards and the way out of mail to a conversation or a call:
// what a card of a mail address shows and enables by what the directory
// knows of the address, a favourite's card entering the contact into the
// directory before its new mail, the entries closing the card before they
// act (a disabled one doing nothing), and leaving for the conversation with
// the call placed once, after the next frame.

#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/engine/mail_open_conversation.h"
#include "app/mail/workspace/states/mail_call_picker_state.h"
#include "app/mail/workspace/states/mail_contact_card_state.h"
#include "tests/support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace mervanta;

namespace mail_cards_test {

Uid uid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QString uidText(const Uid& value)
{
    return value.value().toString(QUuid::WithoutBraces);
}

// A contact read with a core handle (an empty one: only its presence
// matters to leaving).
MailDirectoryContact person(int n, const QString& name, const QString& mainAlias, const QStringList& aliases)
{
    return MailDirectoryContact{uid(n), name, std::nullopt, mainAlias, aliases, false, Contact()};
}

// What the hooks saw, in order: "go <location>", "frame", "call".
struct Leaving {
    QStringList steps;
    std::function<void()> frame;

    MailLeaveHooks hooks()
    {
        MailLeaveHooks hooks;
        hooks.go = [this](const QString& location) { steps << QStringLiteral("go ") + location; };
        hooks.afterNextFrame = [this](std::function<void()> step) {
            steps << QStringLiteral("frame");
            frame = std::move(step);
        };
        hooks.placeCall = [this](const Contact&) { steps << QStringLiteral("call"); };
        return hooks;
    }
    // The window draws its next frame.
    void drawFrame()
    {
        if (auto step = std::exchange(frame, nullptr))
            step();
    }
};

class MailOpenConversationTest : public QObject {
    Q_OBJECT

private slots:
    // The conversation's route first; with the call flag, the call once the
    // next frame is drawn, and only once. A contact without its core
    // handle, or no call flag, only opens the conversation.
    void goesToTheConversationThenCalls()
    {
        MailDirectory directory;
        directory.uidText = uidText;
        const QString route = QStringLiteral("go /conversations/") + uidText(uid(2));
        const MailDirectoryContact bob = person(2, QStringLiteral("Bob"), QStringLiteral("bob@x.org"), {});

        Leaving calling;
        openMailConversation(calling.hooks(), directory, bob, true);
        QCOMPARE(calling.steps, (QStringList{route, QStringLiteral("frame")}));
        calling.drawFrame();
        calling.drawFrame();
        QCOMPARE(calling.steps, (QStringList{route, QStringLiteral("frame"), QStringLiteral("call")}));

        Leaving chatting;
        openMailConversation(chatting.hooks(), directory, bob);
        QCOMPARE(chatting.steps, QStringList{route});

        MailDirectoryContact unread = bob;
        unread.handle.reset();
        Leaving noHandle;
        openMailConversation(noHandle.hooks(), directory, unread, true);
        QCOMPARE(noHandle.steps, QStringList{route});
    }

    // After the next frame of a shown window the step runs once: the
    // fallback for a window that draws nothing does not run it again.
    void afterTheNextFrameRunsOnce()
    {
        QQuickWindow window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int runs = 0;
        mailAfterNextFrame(&window, [&runs] { ++runs; });
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(1200);
        QCOMPARE(runs, 1);

        // Without a window the step still runs, later.
        int without = 0;
        mailAfterNextFrame(nullptr, [&without] { ++without; });
        QCOMPARE(without, 0);
        QTRY_COMPARE(without, 1);
    }
};

class MailContactCardStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MailStore> m_store;

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>();
        MailDirectory& directory = m_store->directory();
        directory.uidText = uidText;
        // A person the directory names without a registered contact (as a
        // pop-out window's directory does).
        directory.applySnapshot(QJsonObject{
            {QStringLiteral("people"),
             QJsonObject{{QStringLiteral("dora@z.org"),
                          QJsonArray{QStringLiteral("dora@z.org"), QStringLiteral("Dora")}}}}});
        directory.registerMe(MailDirectoryMe{uid(1), QStringLiteral("me@x.org"), QStringLiteral("Me"), std::nullopt});
        directory.registerContact(person(2, QStringLiteral("Bob"), QStringLiteral("Bob@x.org"),
                                         {QStringLiteral("bobby"), QStringLiteral("Bob@x.org"),
                                          QStringLiteral("bob.alt@y.org")}));
    }

    void cleanup()
    {
        m_store.reset();
    }

    void addressCards_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("notInDirectory");
        QTest::addColumn<QString>("enabled");

        // Header values from the registered contact; every entry enabled.
        QTest::newRow("registered contact, by another alias")
            << QStringLiteral(" BOB.ALT@y.org") << QStringLiteral("Bob") << QStringLiteral("Bob@x.org")
            << QStringLiteral("bobby") << false << QStringLiteral("mail chat call");
        QTest::newRow("in the directory without a contact")
            << QStringLiteral("dora@z.org") << QStringLiteral("Dora") << QStringLiteral("dora@z.org") << QString()
            << false << QStringLiteral("mail");
        QTest::newRow("absent, an address") << QStringLiteral("ann@q.org") << QStringLiteral("ann@q.org")
                                            << QStringLiteral("ann@q.org") << QString() << true << QString();
        QTest::newRow("absent, no @") << QStringLiteral("ann") << QStringLiteral("ann") << QString() << QString()
                                      << true << QString();
    }
    void addressCards()
    {
        QFETCH(QString, address);
        MailContactCardState card;
        card.setStore(m_store.get());
        QSignalSpy changed(&card, &MailContactCardState::changed);
        card.showAddress(address);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(card.favorite(), false);
        QTEST(card.name(), "name");
        QTEST(card.email(), "email");
        QTEST(card.username(), "username");
        QTEST(card.notInDirectory(), "notInDirectory");
        QStringList enabled;
        if (card.newMailEnabled())
            enabled << QStringLiteral("mail");
        if (card.chatEnabled())
            enabled << QStringLiteral("chat");
        if (card.callEnabled())
            enabled << QStringLiteral("call");
        QTEST(enabled.join(QLatin1Char(' ')), "enabled");
    }

    // The entries close the card, then act: new mail to the directory's
    // person of the address (its main alias, lower-cased), chat to the
    // contact's conversation, call from there after the next frame.
    // Disabled entries do nothing at all.
    void entriesCloseThenAct()
    {
        MailContactCardState card;
        card.setStore(m_store.get());
        Leaving leaving;
        card.setLeaveHooks(leaving.hooks());
        QStringList order;
        connect(&card, &MailContactCardState::closeRequested, this, [&order] { order << QStringLiteral("close"); });
        connect(&card, &MailContactCardState::composeRequested, this,
                [&order](const QString& to) { order << QStringLiteral("compose ") + to; });

        card.showAddress(QStringLiteral("bob.alt@y.org"));
        card.newMail();
        card.openChat();
        card.call();
        leaving.drawFrame();
        QCOMPARE(order, (QStringList{"close", "compose bob@x.org", "close", "close"}));
        const QString route = QStringLiteral("go /conversations/") + uidText(uid(2));
        QCOMPARE(leaving.steps, (QStringList{route, route, "frame", "call"}));

        order.clear();
        leaving.steps.clear();
        card.showAddress(QStringLiteral("ann@q.org"));
        card.newMail();
        card.openChat();
        card.call();
        QCOMPARE(order, QStringList());
        QCOMPARE(leaving.steps, QStringList());

        card.showAddress(QStringLiteral("Dora@z.org"));
        card.openChat();
        card.call();
        card.newMail();
        QCOMPARE(order, (QStringList{"close", "compose dora@z.org"}));
        QCOMPARE(leaving.steps, QStringList());
    }

    // A favourite outside the directory: its card shows the contact's name,
    // e-mail alias and user name with every entry enabled; "New mail"
    // enters it into the directory, then writes to its main alias.
    void favoriteCard()
    {
        MailContactCardState card;
        card.setStore(m_store.get());
        Leaving leaving;
        card.setLeaveHooks(leaving.hooks());
        QStringList composed;
        connect(&card, &MailContactCardState::composeRequested, this,
                [&composed](const QString& to) { composed << to; });
        const MailDirectoryContact carl =
            person(4, QStringLiteral("Carl"), QStringLiteral("Carl@W.org"),
                   {QStringLiteral("carl_k"), QStringLiteral("Carl@W.org")});
        card.showContact(carl);
        QCOMPARE(card.favorite(), true);
        QCOMPARE(card.name(), QStringLiteral("Carl"));
        QCOMPARE(card.email(), QStringLiteral("Carl@W.org"));
        QCOMPARE(card.username(), QStringLiteral("carl_k"));
        QCOMPARE(card.notInDirectory(), false);
        QVERIFY(card.newMailEnabled() && card.chatEnabled() && card.callEnabled());
        QVERIFY(!m_store->directory().contactFor(QStringLiteral("carl@w.org")));

        card.newMail();
        QCOMPARE(composed, QStringList{QStringLiteral("carl@w.org")});
        QVERIFY(m_store->directory().contactFor(QStringLiteral("carl_k")));
        card.call();
        leaving.drawFrame();
        QCOMPARE(leaving.steps,
                 (QStringList{QStringLiteral("go /conversations/") + uidText(uid(4)), "frame", "call"}));
    }

    // The picker's rows in the given order; picking one closes it and
    // calls that contact from its conversation; a row out of range does
    // nothing.
    void callPicker()
    {
        MailCallPickerState picker;
        Leaving leaving;
        picker.setLeaveHooks(leaving.hooks());
        QSignalSpy closed(&picker, &MailCallPickerState::closeRequested);
        picker.setContacts({person(3, QStringLiteral("Carol"), QStringLiteral("carol@x.org"), {}),
                            person(2, QString(), QStringLiteral("bob@x.org"), {})},
                           &m_store->directory());
        QCOMPARE(picker.count(), 2);
        QCOMPARE(picker.data(picker.index(0), MailCallPickerState::NameRole).toString(), QStringLiteral("Carol"));
        // A contact without a name shows its main alias.
        QCOMPARE(picker.data(picker.index(1), MailCallPickerState::NameRole).toString(), QStringLiteral("bob@x.org"));
        QCOMPARE(picker.data(picker.index(1), MailCallPickerState::AliasRole).toString(), QStringLiteral("bob@x.org"));
        picker.pick(2);
        QCOMPARE(closed.size(), 0);
        picker.pick(1);
        QCOMPARE(closed.size(), 1);
        leaving.drawFrame();
        QCOMPARE(leaving.steps,
                 (QStringList{QStringLiteral("go /conversations/") + uidText(uid(2)), "frame", "call"}));
    }
};

} // namespace mail_cards_test

using mail_cards_test::MailContactCardStateTest;
using mail_cards_test::MailOpenConversationTest;

MERVANTA_TEST_MAIN(MailOpenConversationTest)
MERVANTA_TEST_MAIN(MailContactCardStateTest)
#include "tst_mail_cards.moc"
