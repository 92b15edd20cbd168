// Contact cards, call records and group events in the chat: the outcome
// of every call record, the group event lines with the member's name
// ("unknown" until known), copying a call record's id with the 2 s message
// bar, and opening a shared card (refused, existing contact, busy).

#include "app/chats/bubbles/engine/chat_event_texts.h"
#include "app/chats/bubbles/states/contact_bubble_state.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/core/manual_clock.h"
#include "app/l10n/localization_scope.h"
#include "app_localizations.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include <qcoro/qcorotimer.h>

using namespace mervanta;
using namespace std::chrono_literals;

class ChatEventBubblesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::CoreEventLog::start(); }

    void callRecords_data()
    {
        QTest::addColumn<int>("endReason");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("text");
        // End reasons: missed, contactUnavailable, networkError, busy,
        // rejected, canceled, noAnswer, hangup; -1 while the call goes on.
        QTest::newRow("ongoing") << -1 << "call_state_successful" << true << "Call in progress";
        QTest::newRow("hangup") << 7 << "call_state_successful" << true << "Successful Call";
        QTest::newRow("missed") << 0 << "call_state_no_answer" << false << "Missed Call";
        QTest::newRow("no answer") << 6 << "call_state_no_answer" << false << "No Answer";
        QTest::newRow("unavailable") << 1 << "call_state_contact_unavailable" << false << "Contact Unavailable";
        QTest::newRow("network error") << 2 << "call_state_failed" << false << "Call Failed";
        QTest::newRow("busy") << 3 << "call_state_busy" << false << "Busy";
        QTest::newRow("rejected") << 4 << "call_state_cancelled" << false << "Call Rejected";
        QTest::newRow("canceled") << 5 << "call_state_cancelled" << false << "Call Cancelled";
    }
    void callRecords()
    {
        QFETCH(int, endReason);
        QFETCH(QString, icon);
        QFETCH(bool, green);
        QFETCH(QString, text);
        ChatEventTexts texts;
        QCOMPARE(ChatEventTexts::callRecordIcon(endReason), icon);
        QCOMPARE(ChatEventTexts::callRecordSuccessful(endReason), green);
        // Only green records show their duration.
        QCOMPARE(ChatEventTexts::callRecordShowsDuration(endReason), green);
        QCOMPARE(texts.callRecordText(endReason), text);
    }

    void groupEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("permission");
        QTest::addColumn<bool>("hasSender");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("added") << 0 << 1 << true << "Ben" << "Ben was added to the group";
        QTest::newRow("added, name unknown yet") << 0 << 0 << true << "" << "unknown was added to the group";
        QTest::newRow("now admin") << 1 << 0 << true << "Ben" << "Ben is now an admin of the group";
        QTest::newRow("no longer admin") << 1 << 1 << true << "Ben" << "Ben is not an admin anymore";
        QTest::newRow("left") << 2 << 1 << true << "Ben" << "Ben left the group";
        QTest::newRow("created") << 3 << 1 << false << "" << "This group was created";
        QTest::newRow("deleted") << 4 << 1 << false << "" << "This group has been deleted";
        QTest::newRow("joined call") << 5 << 1 << true << "Ben" << "Ben joined the group call";
        QTest::newRow("joined call, no sender") << 5 << 1 << false << "" << "A user joined the group call";
        QTest::newRow("left call") << 6 << 1 << true << "Ben" << "Ben left the group call";
        QTest::newRow("left call, no sender") << 6 << 1 << false << "" << "A user left the group call";
    }
    void groupEvents()
    {
        QFETCH(int, event);
        QFETCH(int, permission);
        QFETCH(bool, hasSender);
        QFETCH(QString, name);
        QFETCH(QString, text);
        ChatEventTexts texts;
        QCOMPARE(texts.groupEventText(event, permission, hasSender, name), text);
    }

    // A call record and a group event drawn in one language read the next
    // language after a switch, as lines drawn after it do.
    void drawnLinesFollowAChangeOfLanguage()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        LocalizationScope scope(AppLocale(QStringLiteral("de")));
        LocalizationScope::setForEngine(&engine, &scope);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "import Mervanta.Chats\n"
                          "Item {\n"
                          "    CallLogBubble { endReason: 7 }\n"
                          "    GroupEventPill { event: 6; hasSender: true; memberName: 'Ben' }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/lines.qml")));
        std::unique_ptr<QObject> lines(component.create());
        QVERIFY2(lines, qPrintable(component.errorString()));
        auto* call = lines->findChild<QQuickItem*>(QStringLiteral("callLogText"));
        auto* event = lines->findChild<QQuickItem*>(QStringLiteral("groupEventText"));
        QVERIFY(call && event);
        for (const char* language : {"de", "en", "fr"}) {
            scope.setLocale(AppLocale(QString::fromLatin1(language)));
            const auto catalogue = lookupAppLocalizations(AppLocale(QString::fromLatin1(language)));
            QCOMPARE(call->property("text").toString(), catalogue->callRecordSuccessful());
            QCOMPARE(event->property("text").toString(), catalogue->member_left_conference(QStringLiteral("Ben")));
        }
        lines.reset();
        LocalizationScope::setForEngine(&engine, nullptr);
    }

    // A click on a call record copies its message id; the bar says so for
    // 2 s, and a second click starts the 2 s again.
    void copyingACallId()
    {
        ManualClock clock;
        Clock::install(&clock);
        {
            ChatScreenState chat;
            const QString id = QStringLiteral("6f1c2a4e-8d2b-4c1e-9a57-0c3b1d2e4f60");
            chat.copyCallId(id);
            QCOMPARE(QGuiApplication::clipboard()->text(), id);
            QCOMPARE(chat.transientMessage(), QStringLiteral("Call ID copied to clipboard"));
            clock.advance(1500ms);
            chat.copyCallId(id);
            clock.advance(1999ms);
            QCOMPARE(chat.transientMessage(), QStringLiteral("Call ID copied to clipboard"));
            clock.advance(1ms);
            QVERIFY(chat.transientMessage().isEmpty());
        }
        Clock::install(nullptr);
    }

    // The own card is refused with the service's text and the chat stays;
    // a known person's card opens their conversation in place of this one;
    // a click while one runs does nothing; a failure lets it be clicked
    // again.
    void openingSharedCards()
    {
        ContactBubbleState card;
        QStringList went;
        int resolving = 0;
        AddContactResult answer{AddContactResult::AddContactFailure{QStringLiteral("You cannot add yourself as contact")}};
        card.setResolve([&](QString alias) -> QCoro::Task<AddContactResult> {
            ++resolving;
            QTimer timer;
            timer.start(20);
            co_await timer;
            Q_UNUSED(alias);
            co_return answer;
        });
        card.setNavigate([&](QString location) { went << location; });
        card.setProperty("alias", QStringLiteral("ann"));
        QSignalSpy failed(&card, &ContactBubbleState::failed);

        card.open();
        QVERIFY(card.busy());
        card.open(); // busy: nothing
        QTRY_VERIFY(!card.busy());
        QCOMPARE(resolving, 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("You cannot add yourself as contact"));
        QVERIFY(went.isEmpty());

        const Uid ben(QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000002}")));
        answer = AddContactResult{AddContactResult::AddContactSuccess{ben}};
        card.open();
        QTRY_VERIFY(!card.busy());
        QCOMPARE(resolving, 2);
        QCOMPARE(went, QStringList{QStringLiteral("/conversations/") + ben.toString()});
    }
};

MERVANTA_TEST_MAIN(ChatEventBubblesTest)
#include "tst_chat_event_bubbles.moc"
