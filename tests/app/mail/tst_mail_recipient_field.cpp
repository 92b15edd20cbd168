#include "app/mail/engine/mail_directory.h"
#include "app/mail/recipients/engine/mail_recipient_address.h"
#include "app/mail/recipients/states/mail_address_controller.h"
#include "app/mail/recipients/states/mail_recipient_field_state.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <memory>

using namespace mervanta;
using namespace std::chrono_literals;

namespace mail_recipient_field_test {

Uid userId(int n)
{
    return Uid(QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

// Ann is the user, Bob a contact with a second alias.
struct Directory {
    MailDirectory directory;
    Directory()
    {
        directory.uidText = [](const Uid& id) { return id.value().toString(QUuid::WithoutBraces); };
        directory.registerMe({userId(1), QStringLiteral("ann@home.example"), QStringLiteral("Ann"), std::nullopt});
        MailDirectoryContact bob;
        bob.uid = userId(2);
        bob.display = QStringLiteral("Bob Stone");
        bob.mainAlias = QStringLiteral("bob@mail.example");
        bob.aliases = {QStringLiteral("bob@work.example")};
        directory.registerContact(bob);
    }
};

// A field with its controller, and the text its input shows: what the
// user types is appended there and handed to the state, and the state's
// replacements are shown there, as the view does.
struct Field {
    MailAddressController controller;
    MailRecipientFieldState state;
    QString shown;

    explicit Field(MailDirectory* directory = nullptr)
    {
        state.setDirectory(directory);
        state.setController(&controller);
        QObject::connect(&state, &MailRecipientFieldState::inputReplaced, &state,
                         [this] { shown = state.input(); });
    }
    void key(QChar character)
    {
        shown.append(character);
        state.type(shown);
    }
};

QString joined(const MailRecipientFieldState& state)
{
    return (state.chips() + mailAddressList(state.input())).join(QStringLiteral(", "));
}

MailSuggestion person(const QString& alias)
{
    MailSuggestion suggestion;
    suggestion.id = alias;
    suggestion.alias = alias;
    suggestion.display = alias.section('@', 0, 0);
    suggestion.aliases = {alias};
    return suggestion;
}

MailSuggestion group(const QString& name)
{
    MailSuggestion suggestion;
    suggestion.id = QStringLiteral("group-") + name;
    suggestion.alias = name;
    suggestion.display = name;
    suggestion.group = true;
    return suggestion;
}

// Members that arrive after a while; `answered` is set when they do.
QCoro::Task<QStringList> lateMembers(bool* answered)
{
    co_await QCoro::sleepFor(5ms);
    *answered = true;
    co_return QStringList{"n@x.com"};
}

} // namespace mail_recipient_field_test

using namespace mail_recipient_field_test;

class MailRecipientFieldTest : public QObject {
    Q_OBJECT

private slots:
    // Key by key: separators make chips, the rest stays in the input, and
    // the controller lists every address after every keystroke.
    void typingSplitsAtSeparators()
    {
        Field field;
        for (const QChar character : QStringLiteral("a@x.com,b@y.com;c@z")) {
            field.key(character);
            QCOMPARE(field.controller.text(), joined(field.state));
            QCOMPARE(field.shown, field.state.input());
        }
        QCOMPARE(field.state.chips(), (QStringList{"a@x.com", "b@y.com"}));
        QCOMPARE(field.state.input(), QStringLiteral("c@z"));
        QCOMPARE(field.controller.text(), QStringLiteral("a@x.com, b@y.com, c@z"));
    }

    void typedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("controller");

        QTest::newRow("no separator") << "a@x.com" << QStringList() << "a@x.com" << "a@x.com";
        QTest::newRow("pasted list") << "a@x.com; b@y.com,  c" << QStringList{"a@x.com", "b@y.com"} << "c"
                                     << "a@x.com, b@y.com, c";
        QTest::newRow("separators only") << " ,; " << QStringList() << "" << "";
        QTest::newRow("blank pieces dropped") << "a@x.com,, ;b@y.com;" << QStringList{"a@x.com", "b@y.com"} << ""
                                              << "a@x.com, b@y.com";
        QTest::newRow("trailing space kept while typing") << "a@x.com, b " << QStringList{"a@x.com"} << "b "
                                                          << "a@x.com, b";
    }

    void typedText()
    {
        QFETCH(QString, typed);
        Field field;
        field.state.type(typed);
        QTEST(field.state.chips(), "chips");
        QTEST(field.state.input(), "input");
        QTEST(field.controller.text(), "controller");
    }

    // Committing takes the input as it stands (duplicates too); a blank
    // input commits nothing. Editing a chip commits first, then moves the
    // chip's address into the input and asks for the focus.
    void commitAndEdit()
    {
        Field field;
        field.state.type(QStringLiteral("a@x.com"));
        field.state.commit();
        field.state.type(QStringLiteral("a@x.com"));
        field.state.commit();
        QCOMPARE(field.state.chips(), (QStringList{"a@x.com", "a@x.com"}));
        field.state.type(QStringLiteral("   "));
        field.state.commit();
        QCOMPARE(field.state.chips().size(), 2);

        field.state.removeAt(1);
        field.state.type(QStringLiteral("b@y.com"));
        QSignalSpy focus(&field.state, &MailRecipientFieldState::focusRequested);
        field.state.editAt(0);
        QCOMPARE(field.state.chips(), QStringList{"b@y.com"});
        QCOMPARE(field.state.input(), QStringLiteral("a@x.com"));
        QCOMPARE(field.shown, QStringLiteral("a@x.com"));
        QCOMPARE(field.controller.text(), QStringLiteral("b@y.com, a@x.com"));
        QCOMPARE(focus.count(), 1);

        field.state.remove(QStringLiteral("nobody@x.com"));
        field.state.removeAt(7);
        QCOMPARE(field.state.chips(), QStringList{"b@y.com"});
    }

    // An outside change rebuilds the chips and empties the input; it asks
    // for the focus unless it came from another window. The field's own
    // writes never come back as outside changes.
    void outsideChanges()
    {
        Field field;
        field.controller.setText(QStringLiteral("x@y.com"));
        Field second;
        second.controller.setText(QStringLiteral("p@q.com, r@s.com"));
        QSignalSpy focus(&second.state, &MailRecipientFieldState::focusRequested);
        second.key('t');
        QCOMPARE(second.state.chips(), (QStringList{"p@q.com", "r@s.com"}));
        QCOMPARE(second.controller.text(), QStringLiteral("p@q.com, r@s.com, t"));
        QCOMPARE(focus.count(), 0);

        second.controller.setText(QStringLiteral("u@v.com"));
        QCOMPARE(second.state.chips(), QStringList{"u@v.com"});
        QCOMPARE(second.shown, QString());
        QCOMPARE(focus.count(), 1);

        second.controller.setRemote(true);
        second.controller.setText(QStringLiteral("u@v.com; w@x.com"));
        second.controller.setRemote(false);
        QCOMPARE(second.state.chips(), (QStringList{"u@v.com", "w@x.com"}));
        QCOMPARE(focus.count(), 1);

        // A controller set later gives the chips at once.
        MailRecipientFieldState late;
        late.setController(&field.controller);
        QCOMPARE(late.chips(), QStringList{"x@y.com"});
    }

    // The drop protocol between fields: the target takes the address (or
    // already has it in another case) and answers true, the source then
    // lets its chip go; a drop on the source field itself is refused.
    void chipDrops()
    {
        Directory known;
        Field to(&known.directory);
        Field cc(&known.directory);
        to.controller.setText(QStringLiteral("a@x.com, b@y.com"));
        cc.controller.setText(QStringLiteral("C@Z.com"));

        const auto drag = [](Field& from, Field& onto, const QString& address) {
            const bool accepted = onto.state.acceptDrop(address, &from.state);
            if (accepted)
                from.state.remove(address);
            return accepted;
        };

        QVERIFY(drag(to, cc, QStringLiteral("a@x.com")));
        QCOMPARE(to.controller.text(), QStringLiteral("b@y.com"));
        QCOMPARE(cc.controller.text(), QStringLiteral("C@Z.com, a@x.com"));

        QVERIFY(!to.state.canAccept(&to.state));
        QVERIFY(!drag(to, to, QStringLiteral("b@y.com")));
        QCOMPARE(to.controller.text(), QStringLiteral("b@y.com"));

        to.controller.setText(QStringLiteral("b@y.com, c@z.com"));
        QVERIFY(drag(to, cc, QStringLiteral("c@z.com")));
        QCOMPARE(to.controller.text(), QStringLiteral("b@y.com"));
        QCOMPARE(cc.controller.text(), QStringLiteral("C@Z.com, a@x.com"));

        // Another alias of a contact already present counts as present.
        cc.controller.setText(QStringLiteral("bob@mail.example"));
        to.controller.setText(QStringLiteral("Bob@Work.example"));
        QVERIFY(drag(to, cc, QStringLiteral("Bob@Work.example")));
        QCOMPARE(cc.state.chips(), QStringList{"bob@mail.example"});
        QCOMPARE(to.state.chips(), QStringList());

        // Only a field's chips are taken.
        QObject stranger;
        QVERIFY(!cc.state.canAccept(&stranger));
        QVERIFY(!cc.state.acceptDrop(QStringLiteral("d@x.com"), &stranger));
        QVERIFY(!cc.state.canAccept(nullptr));
    }

    void groupMembers()
    {
        Field field;
        field.state.type(QStringLiteral("b@y.com,"));
        QStringList members{"m@x.com", "B@Y.com"};
        bool fail = false;
        field.state.groupExpander = [&](MailSuggestion) -> QCoro::Task<QStringList> {
            co_await QCoro::sleepFor(1ms);
            if (fail)
                throw std::runtime_error("expansion failed");
            co_return members;
        };
        test::awaitTask(field.state.addGroup(group(QStringLiteral("team"))));
        QCOMPARE(field.controller.text(), QStringLiteral("b@y.com, m@x.com"));

        fail = true;
        test::awaitTask(field.state.addGroup(group(QStringLiteral("team"))));
        fail = false;
        members.clear();
        test::awaitTask(field.state.addGroup(group(QStringLiteral("team"))));
        QCOMPARE(field.controller.text(), QStringLiteral("b@y.com, m@x.com"));

        // The field goes while the members are on their way.
        auto gone = std::make_unique<Field>();
        bool answered = false;
        // Not a coroutine itself: its captures go with the field.
        gone->state.groupExpander = [&answered](MailSuggestion) { return lateMembers(&answered); };
        auto task = gone->state.addGroup(group(QStringLiteral("late")));
        gone.reset();
        test::awaitTask(std::move(task));
        QVERIFY(answered);
    }

    // Suggestions are asked for the input's text, leaving out the chips;
    // an answer overtaken by a later request is dropped; choosing commits
    // a person and expands a group.
    void suggestions()
    {
        Field field;
        QList<std::pair<QString, QStringList>> asked;
        field.state.suggestionSource = [&](QString query, QStringList exclude) -> QCoro::Task<QList<MailSuggestion>> {
            asked.append({query, exclude});
            // The first request answers last.
            const auto delay = asked.size() == 1 ? 30ms : 1ms;
            co_await QCoro::sleepFor(delay);
            if (query.startsWith('t'))
                co_return QList<MailSuggestion>{group(QStringLiteral("team")), person(QStringLiteral("tom@x.com"))};
            co_return QList<MailSuggestion>{person(QStringLiteral("old@x.com"))};
        };
        field.state.groupExpander = [](MailSuggestion) -> QCoro::Task<QStringList> {
            co_return QStringList{"t1@x.com", "t2@x.com"};
        };
        field.state.type(QStringLiteral("a@x.com,o"));
        field.state.requestSuggestions();
        field.state.type(QStringLiteral("t"));
        field.state.requestSuggestions();
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1), (std::pair<QString, QStringList>{"t", {"a@x.com"}}));
        QTRY_COMPARE(field.state.suggestions().size(), 2);
        QTest::qWait(50);
        QCOMPARE(field.state.suggestions().size(), 2);
        const QVariantMap first = field.state.suggestions().at(0).toMap();
        QCOMPARE(first.value("group").toBool(), true);
        QCOMPARE(first.value("title").toString(), QStringLiteral("team"));

        field.state.choose(1);
        QCOMPARE(field.controller.text(), QStringLiteral("a@x.com, tom@x.com"));
        QCOMPARE(field.state.input(), QString());

        field.state.type(QStringLiteral("t"));
        field.state.requestSuggestions();
        QTRY_COMPARE(field.state.suggestions().size(), 2);
        field.state.choose(0);
        QCOMPARE(field.state.input(), QString());
        QTRY_COMPARE(field.controller.text(), QStringLiteral("a@x.com, tom@x.com, t1@x.com, t2@x.com"));
    }

    void directoryTexts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("recipient");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("label");

        QTest::newRow("own, other case") << " Ann@Home.example " << true << true << " Ann@Home.example ";
        QTest::newRow("contact's main alias") << "bob@mail.example" << true << false << "Bob Stone";
        QTest::newRow("contact's other alias") << "BOB@work.example" << true << false << "Bob Stone";
        QTest::newRow("outside the directory") << "Zed@Nowhere.example" << false << false << "Zed@Nowhere.example";
    }

    void directoryTexts()
    {
        QFETCH(QString, address);
        Directory known;
        QTEST(isMailRecipient(known.directory, address), "recipient");
        MailRecipientFieldState state;
        state.setDirectory(&known.directory);
        QTEST(state.isOwn(address), "own");
        QFETCH(bool, own);
        if (!own)
            QTEST(state.chipLabel(address), "label");
    }
};

MERVANTA_TEST_GUILESS_MAIN(MailRecipientFieldTest)
#include "tst_mail_recipient_field.moc"
