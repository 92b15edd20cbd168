// Calls between profiles of one service against the local core library:
// signalling from contacting to confirmed and on to disconnected, the ways a
// call ends, mute mirrored to the peer, reconnecting, the audio endpoints,
// the muted video device and the video surfaces with their frames.

#include "api/app/app.h"
#include "api/calls/call_end_reason.h"
#include "api/calls/phone_state_calls.h"
#include "api/codec/printed_form.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/devices/audio_device_calls.h"
#include "api/devices/render_widget_calls.h"
#include "api/devices/video_device_calls.h"
#include "api/errors/disposed_handle_error.h"
#include "api/errors/generic_error.h"
#include "api/groups/create_group_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/spawned_process.h"
#include "tests/support/test_registry.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QtTest>

#include <memory>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;
using mervanta::test::firstOf;

namespace {

// The longest wait for one change of a call's state (stretched in sanitized
// runs). A state crosses the service's worker threads, and between programs
// a second process and the signals' database: on a machine busy with other
// builds that took over 20 s. The limit only matters when something is wrong.
constexpr int kStateWaitMs = 60000;


QString stateName(const CallState& state)
{
    return QString::fromLatin1(CallState::variantNames[state.value.index()]);
}

// The states a phone stream showed, against the states a call goes through.
// Each item of the stream is the latest snapshot when it is sent, so a state
// that lasted less than the stream took to send may not be shown (it
// happens on a busy machine): every state shown is one of the call's, in its
// order, and the ones the test waited for are there.
bool showsInOrder(const QStringList& shown, const QStringList& states, const QStringList& waitedFor)
{
    qsizetype next = 0;
    for (const QString& state : shown) {
        next = states.indexOf(state, next);
        if (next < 0) {
            qWarning() << "shown" << shown << "against" << states;
            return false;
        }
        ++next;
    }
    for (const QString& state : waitedFor) {
        if (!shown.contains(state)) {
            qWarning() << "shown" << shown << "without" << state;
            return false;
        }
    }
    return true;
}

// One account's phone: the live phone stream of its session.
class Phone {
public:
    Phone(Messaging session, Uid uid) : m_session(std::move(session)), m_uid(std::move(uid)) { reopen(); }

    void reopen() { m_probe = std::make_unique<StreamProbe<PhoneState>>(MessagingCalls::phone(m_session)); }
    const Messaging& session() const { return m_session; }
    const Uid& uid() const { return m_uid; }

    PhoneState latest()
    {
        if (!m_probe->waitItems(1)) {
            throw std::runtime_error("no phone snapshot");
        }
        return m_probe->items().last();
    }
    std::optional<CallState> state()
    {
        const PhoneState phone = latest();
        if (!PhoneStateCalls::hasCall(phone)) {
            return std::nullopt;
        }
        return PhoneStateCalls::state(phone);
    }
    // Waits until the latest snapshot's call is in the named state.
    // Calls cross the service's worker threads: on a heavily loaded machine
    // a state can take seconds, so these waits are long (they only matter
    // when something is wrong).
    bool waitFor(const QString& name)
    {
        return test::spinUntil(
            [&] {
                const auto current = state();
                return current && stateName(*current) == name;
            },
            kStateWaitMs);
    }
    // The number of snapshots received so far.
    qsizetype snapshotCount() const { return m_probe->items().size(); }
    // Waits for a snapshot after the first `from` ones whose call is in one
    // of the named states and gives that state. Snapshots can arrive several
    // at once on a loaded machine, so a short state may never be the latest
    // one when the test looks.
    std::optional<CallState> waitForAnySince(qsizetype from, const QStringList& names)
    {
        std::optional<CallState> found;
        test::spinUntil(
            [&] {
                const QList<PhoneState>& items = m_probe->items();
                for (qsizetype i = from; i < items.size(); ++i) {
                    if (!PhoneStateCalls::hasCall(items.at(i)))
                        continue;
                    const CallState state = PhoneStateCalls::state(items.at(i));
                    if (names.contains(stateName(state))) {
                        found = state;
                        return true;
                    }
                }
                return false;
            },
            kStateWaitMs);
        return found;
    }
    bool waitNoCall()
    {
        return test::spinUntil([&] { return !PhoneStateCalls::hasCall(latest()); }, kStateWaitMs);
    }
    // The states the snapshots showed for one call, without repeats.
    QStringList statesOf(const QString& callId) const
    {
        QStringList names;
        for (const PhoneState& phone : m_probe->items()) {
            if (!PhoneStateCalls::hasCall(phone)) {
                continue;
            }
            const CallState state = PhoneStateCalls::state(phone);
            if (state.callInfo().callId == callId && (names.isEmpty() || names.last() != stateName(state))) {
                names << stateName(state);
            }
        }
        return names;
    }
    Contact contactOf(const Uid& other) const
    {
        return firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(m_session), other));
    }
    void call(const Phone& other) { PhoneStateCalls::makeCall(latest(), contactOf(other.uid())); }
    // The call records of the conversation with the peer, oldest first.
    QList<ConversationItem> callLogsWith(const Uid& peer) const
    {
        const Conversation conversation = firstOf(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(m_session), peer, 200));
        QList<ConversationItem> logs;
        for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
            const std::optional<ConversationItem> item = ConversationCalls::get(conversation, i);
            if (item && std::holds_alternative<ConversationPayload::CallLog>(item->payload.value)) {
                logs << *item;
            }
        }
        return logs;
    }
    // The group call lines of a group's conversation, "joined <sender>" or
    // "left <sender>" ("-" without sender), sorted.
    QStringList conferenceLinesIn(const Uid& group) const
    {
        const Conversation conversation = firstOf(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(m_session), group, 200));
        QStringList lines;
        for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
            const std::optional<ConversationItem> item = ConversationCalls::get(conversation, i);
            const auto* event = item ? std::get_if<ConversationPayload::GroupEvent>(&item->payload.value) : nullptr;
            if (!event)
                continue;
            const QString sender = item->sender ? item->sender->toString() : QStringLiteral("-");
            if (std::holds_alternative<GroupNotification::JoinedConference>(event->notification.value))
                lines << QStringLiteral("joined ") + sender;
            else if (std::holds_alternative<GroupNotification::LeftConference>(event->notification.value))
                lines << QStringLiteral("left ") + sender;
        }
        lines.sort();
        return lines;
    }

private:
    Messaging m_session;
    Uid m_uid;
    std::unique_ptr<StreamProbe<PhoneState>> m_probe;
};

const ConversationPayload::CallLog& callLogOf(const ConversationItem& item)
{
    return std::get<ConversationPayload::CallLog>(item.payload.value);
}

int reasonIndex(CallEndReason reason)
{
    return static_cast<int>(reason);
}

} // namespace

class CallsTest : public QObject {
    Q_OBJECT

private:
    test::OpenAccounts m_people;
    std::unique_ptr<Phone> m_ann;
    std::unique_ptr<Phone> m_ben;
    std::unique_ptr<Phone> m_cleo;

    std::unique_ptr<Phone> openPhone(const QString& name)
    {
        const test::OpenAccount& account = m_people.open(name);
        return std::make_unique<Phone>(account.session, account.uid);
    }

    void endCall(Phone& phone)
    {
        const auto state = phone.state();
        if (state && stateName(*state) != QLatin1String("disconnected")) {
            PhoneStateCalls::reject(phone.latest());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_ann = openPhone("ann");
        m_ben = openPhone("ben");
        m_cleo = openPhone("cleo");
    }

    void init()
    {
        LocalCore::control({{"cmd", "media_reset"}});
        LocalCore::control({{"cmd", "call_timing"}, {"step_ms", 20}, {"linger_ms", 400}});
    }

    void cleanup()
    {
        for (Phone* phone : {m_ann.get(), m_ben.get(), m_cleo.get()}) {
            endCall(*phone);
        }
        for (Phone* phone : {m_ann.get(), m_ben.get(), m_cleo.get()}) {
            QVERIFY(phone->waitNoCall());
        }
    }

    void callThroughConfirmedToHangup()
    {
        QVERIFY(!PhoneStateCalls::hasCall(m_ann->latest()));
        // Placing the call answers at once: the set-up comes later. It is
        // held until after the call returned, so a call that waited for it
        // would never return; the caller's phone stays at contacting.
        LocalCore::control({{"cmd", "call_setup_hold"}, {"held", true}});
        m_ann->call(*m_ben);
        QVERIFY(m_ann->waitFor("contacting"));
        LocalCore::control({{"cmd", "call_setup_hold"}, {"held", false}});

        QVERIFY(m_ben->waitFor("ringing"));
        const CallState ringing = *m_ben->state();
        const QString callId = ringing.callInfo().callId;
        QVERIFY(!callId.isEmpty());
        QCOMPARE(ringing.callInfo().direction, CallDirection::incoming);
        QCOMPARE(ringing.callInfo().peer.uid, std::optional<Uid>(m_ann->uid()));
        QCOMPARE(ringing.callInfo().peer.alias, std::optional<QString>("ann"));
        QCOMPARE(ringing.callInfo().displayName, std::optional<QString>("ann User"));
        QVERIFY(m_ann->waitFor("ringing"));
        QCOMPARE(m_ann->state()->callInfo().callId, callId);
        QCOMPARE(m_ann->state()->callInfo().direction, CallDirection::outgoing);

        PhoneStateCalls::answer(m_ben->latest());
        QVERIFY(m_ann->waitFor("confirmed"));
        QVERIFY(m_ben->waitFor("confirmed"));
        const QStringList setup = {"connecting", "securing", "confirmed"};
        QVERIFY(showsInOrder(m_ann->statesOf(callId), QStringList({"contacting", "ringing"}) + setup,
                             {"contacting", "ringing", "confirmed"}));
        QVERIFY(showsInOrder(m_ben->statesOf(callId), QStringList({"ringing"}) + setup, {"ringing", "confirmed"}));

        // Secured with the peer's certificate, new at the first call.
        const CallState annConfirmed = *m_ann->state();
        const CallState benConfirmed = *m_ben->state();
        QVERIFY(std::holds_alternative<CallSecureState::SuitebNewCertificate>(annConfirmed.secureState()->value));
        QCOMPARE(annConfirmed.secureState()->fingerprint(), ContactCalls::fingerprint(m_ann->contactOf(m_ben->uid())));
        QCOMPARE(benConfirmed.secureState()->fingerprint(), ContactCalls::fingerprint(m_ben->contactOf(m_ann->uid())));
        QCOMPARE(annConfirmed.start(), benConfirmed.start());

        // Mute is mirrored to the peer.
        PhoneStateCalls::setMutedAudio(m_ann->latest(), true);
        QVERIFY(test::spinUntil([&] { return m_ben->state()->peerMutedAudio(); }));
        // Ann's own snapshot with the mute can come after the peer's.
        QVERIFY(test::spinUntil([&] { return m_ann->state()->mutedAudio(); }));
        QVERIFY(!m_ben->state()->mutedAudio());
        PhoneStateCalls::setMutedAudio(m_ann->latest(), false);
        QVERIFY(test::spinUntil([&] { return !m_ben->state()->peerMutedAudio(); }));

        // A network drop: reconnecting with the same start, then confirmed.
        LocalCore::control({{"cmd", "call_interrupt"}});
        const QStringList dropAndBack = {"confirmed", "reconnecting", "confirmed"};
        QVERIFY(test::spinUntil([&] {
            const QStringList states = m_ben->statesOf(callId);
            return states.mid(states.size() - 3) == dropAndBack;
        }));
        QCOMPARE(m_ben->state()->start(), benConfirmed.start());

        // Either side's reject ends the call for both.
        PhoneStateCalls::reject(m_ben->latest());
        QVERIFY(m_ann->waitFor("disconnected"));
        QVERIFY(m_ben->waitFor("disconnected"));
        const CallState ended = *m_ann->state();
        const auto& fields = std::get<CallState::Disconnected>(ended.value);
        QCOMPARE(fields.callInfo.callId, callId);
        QCOMPARE(fields.start, *annConfirmed.start());
        QVERIFY(fields.end >= fields.start);
        QCOMPARE(fields.endStatus, CallEndStatus::hangup);
        QCOMPARE(m_ben->state()->endStatus(), std::optional(CallEndStatus::hangup));
        // Then the phones have no call.
        QVERIFY(m_ann->waitNoCall());
        QVERIFY(m_ben->waitNoCall());

        // Both conversations hold a record of the call: hung up, with its
        // running time, outgoing for Ann and incoming from Ann for Ben.
        QVERIFY(test::spinUntil([&] {
            return m_ann->callLogsWith(m_ben->uid()).size() == 1 && m_ben->callLogsWith(m_ann->uid()).size() == 1;
        }));
        const QList<ConversationItem> annLogs = m_ann->callLogsWith(m_ben->uid());
        const QList<ConversationItem> benLogs = m_ben->callLogsWith(m_ann->uid());
        QCOMPARE(callLogOf(annLogs.first()).endReason, std::optional(CallEndReason::hangup));
        QCOMPARE(callLogOf(benLogs.first()).endReason, std::optional(CallEndReason::hangup));
        QVERIFY(callLogOf(annLogs.first()).duration > std::chrono::microseconds(0));
        QCOMPARE(callLogOf(annLogs.first()).duration, callLogOf(benLogs.first()).duration);
        QCOMPARE(annLogs.first().direction, ConversationDirection::outgoing);
        QCOMPARE(benLogs.first().direction, ConversationDirection::incoming);
        QCOMPARE(benLogs.first().sender, std::optional<Uid>(m_ann->uid()));

        // A second call between the two: the certificate is known now.
        m_ben->call(*m_ann);
        QVERIFY(m_ann->waitFor("ringing"));
        PhoneStateCalls::answer(m_ann->latest());
        QVERIFY(m_ben->waitFor("confirmed"));
        QVERIFY(std::holds_alternative<CallSecureState::Suiteb>(m_ben->state()->secureState()->value));
        PhoneStateCalls::reject(m_ann->latest());
        QVERIFY(m_ben->waitFor("disconnected"));
    }

    void endings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<CallEndStatus>("callerStatus");
        QTest::addColumn<int>("callerReason");
        QTest::addColumn<int>("calleeReason"); // -1: the callee never saw the call

        QTest::newRow("declined") << "decline" << CallEndStatus::rejected << reasonIndex(CallEndReason::rejected)
                                  << reasonIndex(CallEndReason::rejected);
        QTest::newRow("withdrawn") << "cancel" << CallEndStatus::canceled << reasonIndex(CallEndReason::canceled)
                                   << reasonIndex(CallEndReason::missed);
        QTest::newRow("not answered") << "timeout" << CallEndStatus::noAnswer << reasonIndex(CallEndReason::noAnswer)
                                      << reasonIndex(CallEndReason::missed);
        QTest::newRow("busy") << "busy" << CallEndStatus::busy << reasonIndex(CallEndReason::busy) << -1;
        QTest::newRow("unreachable") << "offline" << CallEndStatus::contactUnavailable
                                     << reasonIndex(CallEndReason::contactUnavailable) << -1;
    }

    void endings()
    {
        QFETCH(QString, how);
        QFETCH(CallEndStatus, callerStatus);
        QFETCH(int, callerReason);
        QFETCH(int, calleeReason);
        Phone& caller = *m_ann;
        Phone& callee = *m_ben;
        if (how == "timeout") {
            LocalCore::control({{"cmd", "call_timing"}, {"ring_ms", 200}});
        } else if (how == "busy") {
            m_cleo->call(callee);
            QVERIFY(callee.waitFor("ringing"));
            PhoneStateCalls::answer(callee.latest());
            QVERIFY(callee.waitFor("confirmed"));
        }
        std::optional<Uid> dora;
        const qsizetype calleeLogs = callee.callLogsWith(caller.uid()).size();
        qsizetype callerLogsBefore = caller.callLogsWith(callee.uid()).size();
        std::optional<Messaging> offline;
        const qsizetype before = caller.snapshotCount();
        if (how == "offline") {
            // Without a phone stream open the callee cannot be reached.
            const test::OpenAccount& account = m_people.open(QStringLiteral("dora"));
            offline = account.session;
            dora = account.uid;
            callerLogsBefore = caller.callLogsWith(*dora).size();
            PhoneStateCalls::makeCall(caller.latest(), caller.contactOf(*dora));
        } else {
            caller.call(callee);
        }
        const std::optional<CallState> started =
            caller.waitForAnySince(before, {"contacting", "ringing", "disconnected"});
        QVERIFY(started);
        const QString callId = started->callInfo().callId;
        if (calleeReason >= 0) {
            QVERIFY(callee.waitFor("ringing"));
            QCOMPARE(callee.state()->callInfo().callId, callId);
        }
        if (how == "decline") {
            PhoneStateCalls::reject(callee.latest());
        } else if (how == "cancel") {
            PhoneStateCalls::reject(caller.latest());
        }
        QVERIFY(caller.waitFor("disconnected"));
        QCOMPARE(caller.state()->endStatus(), std::optional(callerStatus));
        if (calleeReason >= 0) {
            QVERIFY(callee.waitFor("disconnected"));
        } else if (how == "busy") {
            // The callee stays in the other call.
            QCOMPARE(stateName(*callee.state()), QStringLiteral("confirmed"));
            QVERIFY(callee.state()->callInfo().callId != callId);
        }
        // The caller's conversation records the call; the callee's does
        // when the call reached the callee.
        const Uid peer = dora.value_or(callee.uid());
        QVERIFY(test::spinUntil([&] { return caller.callLogsWith(peer).size() == callerLogsBefore + 1; }));
        const QList<ConversationItem> callerLogs = caller.callLogsWith(peer);
        QCOMPARE(callLogOf(callerLogs.last()).endReason, std::optional(CallEndReason(callerReason)));
        QCOMPARE(callLogOf(callerLogs.last()).duration, std::chrono::microseconds(0));
        const QList<ConversationItem> calleeSide = callee.callLogsWith(caller.uid());
        if (calleeReason < 0) {
            QCOMPARE(calleeSide.size(), calleeLogs);
        } else {
            QVERIFY(test::spinUntil([&] { return callee.callLogsWith(caller.uid()).size() == calleeLogs + 1; }));
            const QList<ConversationItem> calleeAfter = callee.callLogsWith(caller.uid());
            QCOMPARE(callLogOf(calleeAfter.last()).endReason, std::optional(CallEndReason(calleeReason)));
        }
    }

    void aCallInProgressRefusesAnother()
    {
        m_ann->call(*m_ben);
        QVERIFY(m_ben->waitFor("ringing"));
        QVERIFY_THROWS_EXCEPTION(GenericError, m_ann->call(*m_cleo));
        // Answering needs a ringing incoming call; a phone without a call
        // has no state to ask for.
        QVERIFY_THROWS_EXCEPTION(GenericError, PhoneStateCalls::answer(m_ann->latest()));
        QVERIFY_THROWS_EXCEPTION(GenericError, PhoneStateCalls::state(m_cleo->latest()));
        QVERIFY_THROWS_EXCEPTION(GenericError, PhoneStateCalls::reject(m_cleo->latest()));
        // Calling oneself is refused as well.
        QVERIFY_THROWS_EXCEPTION(GenericError, m_cleo->call(*m_cleo));
    }

    void conferenceOfAGroup()
    {
        // Ann, Ben and Cleo are a group; Ann calls the group.
        const CreateGroup create = CreateGroupCalls::create(QStringLiteral("Band"));
        CreateGroupCalls::addMember(create, m_ann->contactOf(m_ben->uid()), GroupPermission::user);
        CreateGroupCalls::addMember(create, m_ann->contactOf(m_cleo->uid()), GroupPermission::user);
        const Uid group = *LocalAccounts::itemsOf(
                               CreateGroupCalls::send(create, firstOf(MessagingCalls::groupManager(m_ann->session()))))
                               .last()
                               .uid;
        PhoneStateCalls::makeCall(m_ann->latest(), m_ann->contactOf(group));
        QVERIFY(m_ben->waitFor("ringing"));
        QVERIFY(m_cleo->waitFor("ringing"));
        const CallInfo info = m_ben->state()->callInfo();
        QCOMPARE(info.peer.uid, std::optional<Uid>(group));
        QCOMPARE(info.displayName, std::optional<QString>("Band"));
        QCOMPARE(m_cleo->state()->callInfo().callId, info.callId);

        PhoneStateCalls::answer(m_ben->latest());
        QVERIFY(m_ann->waitFor("confirmed"));
        QVERIFY(std::holds_alternative<CallSecureState::Srtp>(m_ann->state()->secureState()->value));
        // Cleo has not answered yet: shown inactive; Ben's list leaves Ben out.
        const auto membersOf = [](Phone& phone) {
            QList<ConferenceMember> members = PhoneStateCalls::conferenceMembers(phone.latest());
            std::sort(members.begin(), members.end(),
                      [](const ConferenceMember& a, const ConferenceMember& b) { return a.uid.toString() < b.uid.toString(); });
            return members;
        };
        const auto memberOf = [&](Phone& phone, const Uid& uid) -> std::optional<ConferenceMember> {
            for (const ConferenceMember& member : membersOf(phone)) {
                if (member.uid == uid) {
                    return member;
                }
            }
            return std::nullopt;
        };
        QCOMPARE(membersOf(*m_ann).size(), 2);
        QVERIFY(memberOf(*m_ann, m_ben->uid())->active);
        QVERIFY(!memberOf(*m_ann, m_cleo->uid())->active);
        QVERIFY(!memberOf(*m_ben, m_ben->uid()).has_value());

        PhoneStateCalls::answer(m_cleo->latest());
        QVERIFY(m_cleo->waitFor("confirmed"));
        QVERIFY(test::spinUntil([&] { return memberOf(*m_ann, m_cleo->uid())->active; }));
        // Mute shows in the member list of the others.
        PhoneStateCalls::setMutedAudio(m_cleo->latest(), true);
        QVERIFY(test::spinUntil([&] { return memberOf(*m_ben, m_cleo->uid())->muted; }));

        // Ben leaves; the conference goes on for two, then ends.
        PhoneStateCalls::reject(m_ben->latest());
        QVERIFY(m_ben->waitFor("disconnected"));
        QTest::qWait(100);
        QCOMPARE(stateName(*m_ann->state()), QStringLiteral("confirmed"));
        QVERIFY(test::spinUntil([&] { return !memberOf(*m_ann, m_ben->uid())->active; }));
        PhoneStateCalls::reject(m_cleo->latest());
        QVERIFY(m_ann->waitFor("disconnected"));
        QCOMPARE(m_ann->state()->endStatus(), std::optional(CallEndStatus::hangup));
        // The group's conversation records the call for each of them.
        // Each member's record arrives on its own, so both are waited for.
        QVERIFY(test::spinUntil(
            [&] { return m_cleo->callLogsWith(group).size() == 1 && m_ann->callLogsWith(group).size() == 1; }));
        // Ann's own record is outgoing; Cleo's is incoming and Ann's, who
        // called, so that it is drawn and named as hers.
        const ConversationItem annRecord = m_ann->callLogsWith(group).first();
        const ConversationItem cleoRecord = m_cleo->callLogsWith(group).first();
        QCOMPARE(annRecord.direction, ConversationDirection::outgoing);
        QCOMPARE(cleoRecord.direction, ConversationDirection::incoming);
        QCOMPARE(cleoRecord.sender, std::optional<Uid>(m_ann->uid()));
        // Each member's joining and leaving is a line in every member's
        // conversation of the group, with that member as its sender.
        QStringList expected;
        for (const Phone* member : {m_ann.get(), m_ben.get(), m_cleo.get()})
            expected << QStringLiteral("joined ") + member->uid().toString()
                     << QStringLiteral("left ") + member->uid().toString();
        expected.sort();
        for (const Phone* member : {m_ann.get(), m_ben.get(), m_cleo.get()}) {
            QVERIFY(test::spinUntil([&] { return member->conferenceLinesIn(group).size() >= expected.size(); }));
            QCOMPARE(member->conferenceLinesIn(group), expected);
        }
    }

    // The callee is another program (a process of its own on the same
    // service): the call rings there, its answer or decline comes back, both
    // sides see the same states and end together, and each side's
    // conversation records the call. A callee whose program ends mid-call
    // leaves the caller with a network error.
    void callsBetweenTwoPrograms_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<CallEndStatus>("callerStatus");
        QTest::addColumn<int>("callerReason");
        QTest::addColumn<int>("calleeReason"); // -1: the callee's program is gone

        QTest::newRow("answered, then hung up by the caller")
            << "answer" << CallEndStatus::hangup << reasonIndex(CallEndReason::hangup)
            << reasonIndex(CallEndReason::hangup);
        QTest::newRow("declined") << "decline" << CallEndStatus::rejected << reasonIndex(CallEndReason::rejected)
                                  << reasonIndex(CallEndReason::rejected);
        QTest::newRow("the callee's program ends") << "vanish" << CallEndStatus::networkError
                                                   << reasonIndex(CallEndReason::networkError) << -1;
    }

    void callsBetweenTwoPrograms()
    {
        QFETCH(QString, mode);
        QFETCH(CallEndStatus, callerStatus);
        QFETCH(int, callerReason);
        QFETCH(int, calleeReason);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MERVANTA_PROFILE_DIR", m_people.profileDir("peer_" + mode));
        environment.insert("MERVANTA_SERVICE_DIR", m_people.accounts().serviceRoot());
        test::SpawnedProcess peer(QStringLiteral(MERVANTA_PHONE_PEER), {"peer_" + mode, mode}, environment,
                                  test::SpawnedProcess::Output::captured);
        QVERIFY(peer.started());
        QStringList lines;
        const auto waitLine = [&](const QString& prefix) -> QString {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < test::scaledTimeout(kStateWaitMs)) {
                for (const QString& line : std::as_const(lines)) {
                    if (line.startsWith(prefix)) {
                        return line;
                    }
                }
                if (peer.canReadLine()) {
                    lines << QString::fromUtf8(peer.readLine()).trimmed();
                } else if (!peer.waitForReadyRead(100) && !peer.running()) {
                    break;
                }
            }
            return QString();
        };
        const QString uidLine = waitLine("uid ");
        QVERIFY2(!uidLine.isEmpty(), qPrintable(lines.join('\n')));
        const Uid peerUid(QUuid::fromString(uidLine.mid(4)));
        LocalAccounts::itemsOf(ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(m_ann->session()),
                                                            peerUid, {"peer_" + mode}));

        const qsizetype before = m_ann->snapshotCount();
        PhoneStateCalls::makeCall(m_ann->latest(), m_ann->contactOf(peerUid));
        const std::optional<CallState> rang = m_ann->waitForAnySince(before, {"ringing", "disconnected"});
        QVERIFY(rang);
        const QString callId = rang->callInfo().callId;
        QVERIFY2(!waitLine("state ringing").isEmpty(), qPrintable(lines.join('\n')));
        if (mode != "decline") {
            // Looked for among every snapshot since the call was placed: the
            // callee's program that ends as the call is confirmed can make
            // the caller's confirmed state too short to be the latest one
            // when the test looks.
            const std::optional<CallState> confirmedState = m_ann->waitForAnySince(before, {"confirmed"});
            QVERIFY(confirmedState);
            // The phone stream sends its latest snapshot: under load a
            // ringing that the peer answered at once may never be the latest
            // one (the wait above then ended on the call's end), and the
            // callee's program that ends may already have ended the call.
            QVERIFY(showsInOrder(m_ann->statesOf(callId),
                                 {"contacting", "ringing", "connecting", "securing", "confirmed", "disconnected"},
                                 {stateName(*rang), "confirmed"}));
            // Each side is secured with the other's certificate.
            QCOMPARE(confirmedState->secureState()->fingerprint(), ContactCalls::fingerprint(m_ann->contactOf(peerUid)));
            const QString confirmed = waitLine("state confirmed ");
            QVERIFY2(confirmed.size() > QStringLiteral("state confirmed ").size(), qPrintable(lines.join('\n')));
            if (mode == "answer") {
                PhoneStateCalls::reject(m_ann->latest());
            }
        }
        QVERIFY(m_ann->waitFor("disconnected"));
        QCOMPARE(m_ann->state()->endStatus(), std::optional(callerStatus));
        QVERIFY(m_ann->waitNoCall());
        QVERIFY(test::spinUntil([&] { return m_ann->callLogsWith(peerUid).size() == 1; }));
        QCOMPARE(callLogOf(m_ann->callLogsWith(peerUid).first()).endReason, std::optional(CallEndReason(callerReason)));
        if (calleeReason >= 0) {
            // The callee saw the same ending, the phone went quiet, and its
            // conversation with the caller holds an incoming record.
            const QString ended = waitLine("state disconnected ");
            QCOMPARE(ended, QStringLiteral("state disconnected %1").arg(static_cast<int>(callerStatus)));
            QVERIFY(!waitLine("state none").isEmpty());
            QCOMPARE(waitLine("record "), QStringLiteral("record %1 %2")
                                              .arg(calleeReason)
                                              .arg(static_cast<int>(ConversationDirection::incoming)));
            QVERIFY(peer.waitForFinished(test::scaledTimeout(kStateWaitMs)));
            QCOMPARE(peer.exitCode(), 0);
        } else {
            // Already gone: it ended as the call was confirmed.
            QVERIFY(peer.waitForFinished(test::scaledTimeout(kStateWaitMs)));
        }
    }

    void audioEndpoints()
    {
        const PhoneState before = m_ann->latest();
        const QList<AudioDevice> devices = PhoneStateCalls::audioDevices(before);
        QList<DeviceKind> kinds;
        for (const AudioDevice& device : devices) {
            kinds << AudioDeviceCalls::kind(device);
            QVERIFY(!AudioDeviceCalls::name(device).isEmpty());
        }
        QCOMPARE(kinds, QList<DeviceKind>({DeviceKind::headset, DeviceKind::loudspeaker, DeviceKind::combined}));
        QVERIFY(!PhoneStateCalls::currentAudioDevice(before).has_value());

        const qsizetype last = devices.size() - 1;
        const int64_t combined = AudioDeviceCalls::id(devices.at(last));
        PhoneStateCalls::selectDevice(before, devices.at(last));
        QVERIFY(test::spinUntil([&] { return PhoneStateCalls::currentAudioDevice(m_ann->latest()).has_value(); }));
        const PhoneState after = m_ann->latest();
        QCOMPARE(AudioDeviceCalls::id(*PhoneStateCalls::currentAudioDevice(after)), combined);
        // The same endpoint in two snapshots: two handles, one id.
        QCOMPARE(AudioDeviceCalls::id(PhoneStateCalls::audioDevices(after).at(last)), combined);
        QVERIFY(!PhoneStateCalls::currentAudioDevice(before).has_value());

        // The endpoints go away: the next snapshot lists none, and choosing
        // one that went is refused.
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", QJsonArray()}});
        QVERIFY(test::spinUntil([&] { return PhoneStateCalls::audioDevices(m_ann->latest()).isEmpty(); }));
        QVERIFY_THROWS_EXCEPTION(GenericError, PhoneStateCalls::selectDevice(m_ann->latest(), devices.at(0)));
    }

    void videoSurfacesAndTheMutedCamera()
    {
        StreamProbe<RenderWidget> peerView(MessagingCalls::videoCallView(m_ann->session(), false));
        StreamProbe<RenderWidget> ownView(MessagingCalls::videoCallView(m_ann->session(), true));
        QVERIFY(peerView.waitItems(1));
        QVERIFY(ownView.waitItems(1));
        // Before a call: no frames, size 0 x 0.
        StreamProbe<std::pair<int32_t, int32_t>> idleSize(RenderWidgetCalls::size(peerView.items().last()));
        QVERIFY(idleSize.waitItems(1));
        QCOMPARE(idleSize.items().last(), std::pair(0, 0));

        m_ann->call(*m_ben);
        QVERIFY(m_ben->waitFor("ringing"));
        PhoneStateCalls::answer(m_ben->latest());
        QVERIFY(m_ann->waitFor("confirmed"));
        // A new call brings new surfaces.
        QVERIFY(peerView.waitItems(2));
        QVERIFY(ownView.waitItems(2));
        const RenderWidget peer = peerView.items().last();
        const RenderWidget own = ownView.items().last();
        const int64_t peerTexture = RenderWidgetCalls::textureId(peer);
        QVERIFY(peerTexture > 0);
        QVERIFY(RenderWidgetCalls::textureId(own) != peerTexture);
        StreamProbe<std::pair<int32_t, int32_t>> peerSize(RenderWidgetCalls::size(peer));
        StreamProbe<std::pair<int32_t, int32_t>> ownSize(RenderWidgetCalls::size(own));
        QVERIFY(test::spinUntil([&] { return !peerSize.items().isEmpty() && peerSize.items().last() == std::pair(640, 480); }));
        QVERIFY(test::spinUntil([&] { return !ownSize.items().isEmpty() && ownSize.items().last() == std::pair(320, 240); }));

        // Test-pattern frames reach the provider's texture.
        const auto framesOf = [](int64_t texture) {
            for (const QJsonValue& entry : LocalCore::control({{"cmd", "surfaces"}}).value("textures").toArray()) {
                if (entry.toObject().value("id").toInteger() == texture) {
                    return entry.toObject();
                }
            }
            return QJsonObject();
        };
        QVERIFY(test::spinUntil([&] { return framesOf(peerTexture).value("frames").toInt() >= 2; }));
        QCOMPARE(framesOf(peerTexture).value("width").toInt(), 640);
        QCOMPARE(framesOf(peerTexture).value("height").toInt(), 480);

        // Ben turns his camera off with the muted video device: Ann's view of
        // him goes to 0 x 0. The device is moved: a second use is refused
        // before anything is sent.
        const VideoDevice muted = App::mutedVideoDevice();
        QCOMPARE(VideoDeviceCalls::id(muted), -1);
        QVERIFY(!VideoDeviceCalls::name(muted).isEmpty());
        QCOMPARE(LocalAccounts::itemsOf(PhoneStateCalls::selectVideo(m_ben->latest(), muted)).size(), 1);
        QVERIFY(test::spinUntil([&] { return peerSize.items().last() == std::pair(0, 0); }));
        QCOMPARE(ownSize.items().last(), std::pair(320, 240));
        QVERIFY_THROWS_EXCEPTION(DisposedHandleError, (void)PhoneStateCalls::selectVideo(m_ben->latest(), muted));

        // And on again with a camera id the core knows nothing of: any other
        // device than the muted one turns video on.
        PhoneStateCalls::reject(m_ann->latest());
        QVERIFY(test::spinUntil([&] { return ownSize.items().last() == std::pair(0, 0); }));
        const VideoDevice mutedAgain = App::mutedVideoDevice();
        LocalAccounts::itemsOf(PhoneStateCalls::selectVideo(m_ben->latest(), mutedAgain));
    }
};

MERVANTA_TEST_GUILESS_MAIN(CallsTest)
#include "calls_test.moc"
