/*
 * Runs the calls between accounts: one shared Record per call holds each participant's phase, and
 * changes are posted to the open phones. Commands such as place, answer and reject change the
 * record under m_mutex and then call publish without it, which queues views, records ended calls
 * and reports conference changes. Timed steps run on the Scheduler and check the phase again
 * before acting. The caller's process owns a call; another process holds a mirror that State
 * signals replace, and sends Command signals back. The watchSignals thread reads both kinds.
 */
#include "call_switchboard.h"

#include "byte_reader.h"
#include "byte_writer.h"
#include "call_error.h"
#include "call_signals.h"
#include "scheduler.h"
#include "service.h"
#include "session.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace localcore {

namespace {

// Guards the statics below. It is also taken while m_mutex is held (endLocked asks for timing()),
// so code holding it must not take m_mutex, or two threads could wait for each other.
std::mutex s_staticMutex;
CallSwitchboard::Timing s_timing = CallSwitchboard::builtInTiming();
// The hooks, the logged calls and the switchboards are never freed. Threads
// of this library outlive its exit handlers: the scheduler's thread runs the
// switchboards' timed steps (which hold a switchboard by its address only)
// and the recording of ended calls, the signal thread may be inside a round
// when the process ends, and a worker blocked in the application's post
// function when the workers stop is detached and goes on with its queue.
auto* s_logHook = new CallSwitchboard::LogHook;
auto* s_conferenceHook = new CallSwitchboard::ConferenceHook;
auto* s_logged = new std::vector<CallSwitchboard::LogEntry>;
// Services live as long as the process, and so do their switchboards.
auto* s_boards = new std::map<const Service*, std::shared_ptr<CallSwitchboard>>;
// The set-up steps waiting while a test holds the set-up, with their delays.
bool s_setupHeld = false;
auto* s_heldSteps = new std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>>;

// Runs a step of a call's set-up after `delay`, or once the set-up is let go.
void afterSetupStep(std::chrono::milliseconds delay, std::function<void()> step)
{
    {
        // The step is kept together with its delay, which starts to count only when
        // holdSetup(false) hands it to the scheduler. The scheduler is called after the lock is
        // released.
        std::lock_guard lock(s_staticMutex);
        if (s_setupHeld) {
            s_heldSteps->emplace_back(delay, std::move(step));
            return;
        }
    }
    Scheduler::instance().after(delay, std::move(step));
}

bool isRinging(CallView::Phase phase)
{
    return phase == CallView::Contacting || phase == CallView::Ringing;
}

// Compares enumerator values, so it depends on the order in which CallView declares its phases:
// whatever stands from Connecting to Reconnecting counts as established.
bool isEstablished(CallView::Phase phase)
{
    return phase >= CallView::Connecting && phase <= CallView::Reconnecting;
}

// How often the signal thread looks for signals of other processes, and how
// often it says which phones are open here and looks for peers that went.
constexpr std::chrono::milliseconds kCallSignalPoll{30};
constexpr std::chrono::milliseconds kCallPresenceBeat{1000};

// Set when the process ends: the signal thread stops touching the files.
std::atomic<bool> s_callSignalsExiting{false};
// The destructor runs with the other static destructors at exit. The detached signal thread cannot
// be joined, so the flag is how it learns to stop before its next round.
struct StopCallSignalsAtExit {
    ~StopCallSignalsAtExit() { s_callSignalsExiting = true; }
} s_stopCallSignalsAtExit;

} // namespace

CallSwitchboard::Timing CallSwitchboard::builtInTiming()
{
    Timing timing;
    if (const char* linger = std::getenv("LOCALCORE_CALL_LINGER_MS")) {
        char* end = nullptr;
        const long long value = std::strtoll(linger, &end, 10);
        // Only a complete, non-negative decimal number is taken: "250" sets 250 ms, while an empty
        // value, "250ms" or "-1" leaves the default linger in place.
        if (end != linger && *end == '\0' && value >= 0)
            timing.linger = std::chrono::milliseconds(value);
    }
    return timing;
}

std::shared_ptr<CallSwitchboard> CallSwitchboard::of(const std::shared_ptr<Service>& service)
{
    std::lock_guard lock(s_staticMutex);
    // Looked up and created under one lock, so two threads asking for the same service at once get
    // the same switchboard and calls are not split between two.
    std::shared_ptr<CallSwitchboard>& slot = (*s_boards)[service.get()];
    if (!slot)
        slot = std::make_shared<CallSwitchboard>(service);
    return slot;
}

CallSwitchboard::Timing CallSwitchboard::timing()
{
    std::lock_guard lock(s_staticMutex);
    return s_timing;
}

void CallSwitchboard::setTiming(const Timing& timing)
{
    std::lock_guard lock(s_staticMutex);
    s_timing = timing;
}

void CallSwitchboard::holdSetup(bool held)
{
    // The waiting steps are swapped out under the lock and scheduled after it. Each starts its
    // delay anew from the release, so two steps of one call held with delays of one and two steps
    // still run in that order.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> released;
    {
        std::lock_guard lock(s_staticMutex);
        s_setupHeld = held;
        if (!held)
            released.swap(*s_heldSteps);
    }
    for (auto& [delay, step] : released)
        Scheduler::instance().after(delay, std::move(step));
}

void CallSwitchboard::setLogHook(LogHook hook)
{
    std::lock_guard lock(s_staticMutex);
    *s_logHook = std::move(hook);
}

void CallSwitchboard::setConferenceHook(ConferenceHook hook)
{
    std::lock_guard lock(s_staticMutex);
    *s_conferenceHook = std::move(hook);
}

std::vector<CallSwitchboard::LogEntry> CallSwitchboard::loggedCalls()
{
    std::lock_guard lock(s_staticMutex);
    return *s_logged;
}

void CallSwitchboard::clearLoggedCalls()
{
    std::lock_guard lock(s_staticMutex);
    s_logged->clear();
}

// Converts between two enumerations that differ in where missed stands. In the order listed below,
// busy at 2 becomes 3 and rejected at 3 becomes 4, missed moves from 4 to 0, and what follows
// missed keeps its number.
int32_t CallSwitchboard::endReasonOf(CallView::EndStatus status)
{
    // CallEndStatus: contactUnavailable, networkError, busy, rejected, missed, ...
    // CallEndReason: missed, contactUnavailable, networkError, busy, rejected, ...
    // (the last three share their indices).
    if (status == CallView::Missed)
        return 0;
    if (status < CallView::Missed)
        return status + 1;
    return status;
}

// Wall-clock microseconds since the epoch. Record::start uses 0 to mean that the call was never
// established, so a real start has to be different from 0.
int64_t CallSwitchboard::now()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void CallSwitchboard::openLine(const std::shared_ptr<Session>& session, const StreamSink::Ptr& sink, Poster post)
{
    std::lock_guard lock(m_mutex);
    const std::string account = session->account().toString();
    // Must be asked before the new line is added, since that line would make the account
    // reachable. Only the first line clears the queue: a second phone in this process must not
    // throw away signals the first is still waiting for.
    const bool first = !isReachableLocked(session->account());
    m_lines[account].push_back({sink, std::move(post)});
    m_sessions[account] = session;
    if (first) {
        // Other programs may call this account from now on; signals left
        // from before the phone was open belong to calls that are over.
        try {
            if (const std::shared_ptr<CallSignals> queue = signals()) {
                queue->discard(session->account());
                queue->announce(session->account());
                m_announced.insert(account);
            }
        } catch (const std::exception&) {
            // Announced again by the signal thread.
        }
    }
    startWatchingLocked();
}

// Gives null when the database cannot be opened, and callers then go on as if no other process
// existed. The opening is tried again at the next call, because a failed one leaves nothing
// stored.
std::shared_ptr<CallSignals> CallSwitchboard::signals()
{
    try {
        return CallSignals::of(*m_service);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool CallSwitchboard::isReachableLocked(const Uuid& account)
{
    auto found = m_lines.find(account.toString());
    if (found == m_lines.end())
        return false;
    // Asking also cleans up: lines whose sink is gone or finished are removed here. The map entry
    // itself stays even when its list becomes empty, which lets watchSignals call this while it
    // iterates over m_lines.
    std::erase_if(found->second, [](const Line& line) {
        const StreamSink::Ptr sink = line.sink.lock();
        return !sink || sink->isFinished();
    });
    return !found->second.empty();
}

// Accounts of this process in the same call get the same Record, so a change made through one is
// seen by the others. An ended call is still returned until its linger is over.
CallSwitchboard::RecordPtr CallSwitchboard::currentLocked(const Uuid& account) const
{
    const auto found = m_current.find(account.toString());
    return found == m_current.end() ? nullptr : found->second;
}

// The pointer leads into the record's vector. It stays valid because participants are added only
// while a record is being built, and it must be used under m_mutex once the record is in
// m_current.
CallSwitchboard::Participant* CallSwitchboard::participantOf(Record& record, const Uuid& account)
{
    for (Participant& participant : record.participants) {
        if (participant.uid == account)
            return &participant;
    }
    return nullptr;
}

// Leaves out callees that never got the call because they were busy or not available, so that they
// receive no view of it.
std::vector<Uuid> CallSwitchboard::accountsOf(const Record& record) const
{
    std::vector<Uuid> accounts;
    for (const Participant& participant : record.participants) {
        if (participant.reached)
            accounts.push_back(participant.uid);
    }
    return accounts;
}

// Copies the record instead of sharing it, so a view can be built later without m_mutex and shows
// the call as it was at this change, even if the record has moved on since.
CallSwitchboard::Frozen CallSwitchboard::freezeLocked(const Uuid& account) const
{
    Frozen frozen{account, std::nullopt, m_videoMuted, std::nullopt};
    if (const RecordPtr current = currentLocked(account)) {
        frozen.record = *current;
        if (current->mirror) {
            // The owner knows the others' cameras; the own one is known here
            // first.
            frozen.videoMuted = current->videoMuted;
            if (m_videoMuted.count(account.toString()))
                frozen.videoMuted.insert(account.toString());
            else
                frozen.videoMuted.erase(account.toString());
        }
    }
    if (const auto scripted = m_scripted.find(account.toString()); scripted != m_scripted.end())
        frozen.scripted = scripted->second;
    return frozen;
}

std::optional<CallView> CallSwitchboard::view(const Uuid& account)
{
    Frozen frozen;
    {
        std::lock_guard lock(m_mutex);
        frozen = freezeLocked(account);
    }
    return viewOf(frozen);
}

std::optional<CallView> CallSwitchboard::viewOf(const Frozen& frozen) const
{
    // A scripted view is shown only while the account has no real call; a record takes precedence
    // over it.
    if (!frozen.record)
        return frozen.scripted;
    const Record& record = *frozen.record;
    const Uuid& account = frozen.account;
    const std::set<std::string>& videoMuted = frozen.videoMuted;
    // participantOf cannot give null here: an account gets an entry in m_current only for a record
    // that lists it. The caller stands first in participants, and the direction and the choice of
    // the other side below rest on that order.
    const Participant me = *participantOf(record, account);
    const bool ownVideoMuted = videoMuted.count(account.toString()) != 0;
    const Participant& caller = record.participants.front();
    CallView view;
    view.callId = record.id;
    view.video = record.video;
    view.direction = caller.uid == account ? CallView::Outgoing : CallView::Incoming;
    view.phase = me.phase;
    view.muted = me.muted;
    view.end = me.end;
    // A call that was never established takes its end as its start, so its length is zero. The log
    // entries made in endLocked follow the same rule.
    view.start = record.start != 0 ? record.start : me.end;
    view.endStatus = me.endStatus;
    const bool established = record.start != 0;
    bool peerVideo = false;
    if (record.group) {
        view.conference = true;
        view.peerUid = record.group;
        view.displayName = record.groupName;
        view.security = CallView::Srtp;
        // In a group the peer video counts as flowing as soon as one other established member has
        // its camera on. Members that were not reached are not listed.
        for (const Participant& other : record.participants) {
            if (other.uid == account || !other.reached)
                continue;
            view.members.push_back({other.uid, isEstablished(other.phase), other.muted});
            peerVideo = peerVideo || (isEstablished(other.phase) && !videoMuted.count(other.uid.toString()));
        }
    } else {
        // In a call between two, the other side is index 1 for the caller and index 0 for the
        // callee.
        const Participant& other = record.participants[caller.uid == account ? 1 : 0];
        view.peerUid = other.uid;
        view.peerMuted = other.muted;
        if (const std::optional<ServiceAccount> peer = m_service->account(other.uid)) {
            view.displayName = peer->display();
            if (!peer->mainAlias().empty())
                view.peerAlias = peer->mainAlias();
            view.certificate = peer->fingerprint();
            view.fingerprint = peer->fingerprint();
        }
        // A call that was never set up was never secured either.
        view.security = !established ? CallView::Srtp
                        : me.newCertificate ? CallView::SuitebNewCertificate
                                            : CallView::Suiteb;
        peerVideo = isEstablished(other.phase) && !videoMuted.count(other.uid.toString());
    }
    // Video is reported for this account only while it is established itself, even if the other
    // side's camera is already on.
    view.ownVideo = view.isEstablished() && !ownVideoMuted;
    view.peerVideo = view.isEstablished() && peerVideo;
    return view;
}

// Builds the record completely before anyone can see it, decides for each callee whether it can
// ring, and stores the record for those reached. A call that reaches nobody is still shown to the
// caller and is ended by the first timed step, not by an exception.
void CallSwitchboard::place(const Uuid& caller, const std::vector<Uuid>& callees, bool video,
                            const std::optional<Uuid>& group, const std::string& groupName)
{
    auto record = std::make_shared<Record>();
    record->id = Uuid::random().toString();
    record->video = video;
    record->group = group;
    record->groupName = groupName;
    record->participants.push_back({caller, CallView::Contacting});
    size_t reached = 0;
    bool busy = false;
    {
        std::lock_guard lock(m_mutex);
        if (const RecordPtr current = currentLocked(caller)) {
            // A call that has ended but still lingers does not stand in the way: its entry is
            // overwritten below, and its linger timer then finds a different record and leaves the
            // new one alone.
            if (participantOf(*current, caller)->phase != CallView::Disconnected)
                throw CallError::coreError("a call is already in progress");
        }
        for (const Uuid& callee : callees) {
            // The caller and repeated callees are passed over. Calling B, B and the caller itself
            // gives a call with just the caller and B.
            if (callee == caller || participantOf(*record, callee))
                continue;
            Participant participant{callee, CallView::Ringing};
            // The order of the tests matters: an account in another call known here is busy even
            // though its phone is open, and other processes are asked only when no phone is open
            // in this one.
            const RecordPtr theirs = currentLocked(callee);
            if (theirs && participantOf(*theirs, callee)->phase != CallView::Disconnected) {
                participant.reached = false;
                busy = true;
            } else if (isReachableLocked(callee)) {
                ++reached;
            } else if (const std::shared_ptr<CallSignals> queue = signals(); queue && queue->isOpenElsewhere(callee)) {
                // Rings on a phone of another program; that side tells when
                // the callee is busy.
                participant.remote = true;
                ++reached;
            } else {
                participant.reached = false;
            }
            record->participants.push_back(participant);
        }
        // Callees that were not reached count here too, so a single unavailable callee does not
        // throw. Nothing has been written to m_current yet, so the exception leaves the accounts'
        // calls as they were.
        if (record->participants.size() < 2)
            throw CallError::coreError(group ? "the group has no other members to call" : "there is nobody to call");
        // Remote participants also get an entry in m_current, although their phone is elsewhere:
        // that is how receiveCommand finds the call from the sender. m_remote makes publish send
        // them their state as a signal.
        for (const Participant& participant : record->participants) {
            if (participant.reached)
                m_current[participant.uid.toString()] = record;
            if (participant.reached && participant.remote)
                m_remote[participant.uid.toString()] = {record->id, caller};
        }
        startWatchingLocked();
    }
    publish(accountsOf(*record), {});
    const Timing times = timing();
    // The lambda holds the record by shared pointer, so the record outlives its removal from
    // m_current. The counts reached and busy are those of the moment of dialling.
    afterSetupStep(times.step, [this, record, reached, busy, caller] {
        std::vector<LogEntry> logs;
        const int64_t at = now();
        {
            std::lock_guard lock(m_mutex);
            Participant& me = record->participants.front();
            // By now an answer may have moved the caller to Connecting, or a hang-up or busy reply
            // may have ended its part; only a caller still contacting is advanced.
            if (me.phase != CallView::Contacting)
                return;
            // With nobody reached the caller's part ends here: Busy if at least one callee was in
            // another call, ContactUnavailable if none was.
            if (reached == 0)
                endLocked(record, me, busy ? CallView::Busy : CallView::ContactUnavailable, at, logs);
            else
                me.phase = CallView::Ringing;
        }
        publish({caller}, logs);
    });
    // Without a reached callee the step above ends the call itself, so no ring timeout is needed.
    if (reached > 0)
        scheduleRingTimeout(record);
}

// One timer covers the whole call and is never cancelled; the phase checks make it harmless to
// those who answered or left. If B has answered a group call and C still rings, only C is ended as
// missed, and the caller stays.
void CallSwitchboard::scheduleRingTimeout(const RecordPtr& record)
{
    Scheduler::instance().after(timing().ringTimeout, [this, record] {
        std::vector<LogEntry> logs;
        const int64_t at = now();
        {
            std::lock_guard lock(m_mutex);
            // Starts at 1 because the caller, at index 0, gets NoAnswer below instead of Missed.
            for (size_t i = 1; i < record->participants.size(); ++i) {
                Participant& callee = record->participants[i];
                if (callee.reached && callee.phase == CallView::Ringing)
                    endLocked(record, callee, CallView::Missed, at, logs);
            }
            Participant& caller = record->participants.front();
            if (isRinging(caller.phase))
                endLocked(record, caller, CallView::NoAnswer, at, logs);
        }
        publish(accountsOf(*record), logs);
    });
}

// Takes the given accounts from Connecting over Securing to Confirmed. Each answer schedules its
// own pair of steps, so a member who joins a group later is set up without disturbing those
// already talking.
void CallSwitchboard::scheduleSetup(const RecordPtr& record, std::vector<Uuid> accounts)
{
    const auto advance = [this, record, accounts](CallView::Phase from, CallView::Phase to) {
        {
            std::lock_guard lock(m_mutex);
            for (const Uuid& account : accounts) {
                Participant* participant = participantOf(*record, account);
                // Someone who hung up between two steps is no longer in the expected phase and
                // stays as it is, so a late step cannot bring an ended participant back.
                if (!participant || participant->phase != from)
                    continue;
                participant->phase = to;
                if (to != CallView::Confirmed)
                    continue;
                // Set by the first participant to be confirmed and kept afterwards, so a later
                // joiner of a group does not move the start of the call.
                if (record->start == 0)
                    record->start = now();
                if (!record->group) {
                    const Participant& other = record->participants[record->participants.front().uid == account ? 1 : 0];
                    // insert(...).second is true only the first time this pair is seen. The key
                    // has a direction: "A>B" and "B>A" are separate, so each side is told about a
                    // new certificate once, at its own first call with the other while this
                    // process runs.
                    participant->newCertificate =
                        m_knownCertificates.insert(account.toString() + ">" + other.uid.toString()).second;
                }
            }
        }
        publish(accountsOf(*record), {});
    };
    const auto step = timing().step;
    // Both delays count from now. With a step of 100 ms, Securing comes 100 ms and Confirmed 200
    // ms after the answer.
    afterSetupStep(step, [advance] { advance(CallView::Connecting, CallView::Securing); });
    afterSetupStep(step * 2, [advance] { advance(CallView::Securing, CallView::Confirmed); });
}

// Only a callee whose phone is ringing can answer; the caller, an ended call or no call at all
// gives a CallError. The record is changed under the lock, while publishing and scheduling follow
// outside it.
void CallSwitchboard::answer(const Uuid& account)
{
    RecordPtr record;
    std::vector<Uuid> starting;
    {
        std::lock_guard lock(m_mutex);
        record = currentLocked(account);
        Participant* me = record ? participantOf(*record, account) : nullptr;
        if (!me || me == &record->participants.front() || me->phase != CallView::Ringing)
            throw CallError::coreError("no incoming call is ringing");
        // A mirror is not changed here. The command goes to the owner, and the new phase comes
        // back as a State signal; the same holds for the other commands on a mirrored call, apart
        // from the own camera.
        if (record->mirror) {
            forwardLocked(*record, account, Command::Answer, true);
            return;
        }
        me->phase = CallView::Connecting;
        starting.push_back(account);
        Participant& caller = record->participants.front();
        // The first answer also starts the caller's set-up. When a second group member answers,
        // the caller is already past ringing, and only the new member goes through the steps.
        if (isRinging(caller.phase)) {
            caller.phase = CallView::Connecting;
            starting.push_back(caller.uid);
        }
    }
    publish(accountsOf(*record), {});
    scheduleSetup(record, starting);
}

// One command covers declining, withdrawing and hanging up; which it is follows from whether the
// account is the caller and from its phase. Each participant who leaves gets its own end status
// and log entry.
void CallSwitchboard::reject(const Uuid& account)
{
    RecordPtr record;
    std::vector<LogEntry> logs;
    const int64_t at = now();
    {
        std::lock_guard lock(m_mutex);
        record = currentLocked(account);
        if (!record)
            throw CallError::coreError("there is no call");
        Participant& me = *participantOf(*record, account);
        Participant& caller = record->participants.front();
        const bool isCaller = &me == &caller;
        // An ended call that still lingers can be rejected again without effect; this comes before
        // the mirror test, so no command is sent for it.
        if (me.phase == CallView::Disconnected)
            return;
        if (record->mirror) {
            forwardLocked(*record, account, Command::Reject, true);
            return;
        }
        // Collected before anyone is ended, so the decisions below use the phases as they were
        // before this command.
        std::vector<Participant*> others;
        for (Participant& participant : record->participants) {
            if (&participant != &me && participant.reached && participant.phase != CallView::Disconnected)
                others.push_back(&participant);
        }
        if (!isCaller && me.phase == CallView::Ringing) {
            // Declined.
            endLocked(record, me, CallView::Rejected, at, logs);
            const bool anyLeft = std::any_of(others.begin(), others.end(), [&caller](Participant* other) {
                return other != &caller;
            });
            // Between two, declining ends the call for the caller as well. When A calls a group
            // with B and C and B declines, C is left and A rings on; when C declines too, only A
            // remains and ends as Rejected.
            if (isRinging(caller.phase) && (!record->group || !anyLeft))
                endLocked(record, caller, CallView::Rejected, at, logs);
        } else if (isCaller && isRinging(me.phase)) {
            // Withdrawn before anyone answered.
            endLocked(record, me, CallView::Canceled, at, logs);
            for (Participant* other : others)
                endLocked(record, *other, CallView::Missed, at, logs);
        } else {
            // Hung up.
            endLocked(record, me, CallView::Hangup, at, logs);
            // The account itself is not counted. If one of three established members hangs up, two
            // are left and the group goes on; if the next one leaves, only one is left and the
            // call ends for it as well, and for those still ringing as Missed.
            const auto established = std::count_if(others.begin(), others.end(), [](Participant* other) {
                return isEstablished(other->phase);
            });
            if (!record->group || established < 2) {
                for (Participant* other : others)
                    endLocked(record, *other, isEstablished(other->phase) ? CallView::Hangup : CallView::Missed, at, logs);
            }
        }
    }
    publish(accountsOf(*record), logs);
}

void CallSwitchboard::endLocked(const RecordPtr& record, Participant& participant, CallView::EndStatus status,
                                int64_t at, std::vector<LogEntry>& logs)
{
    // Closes one participant's part and adds its log entry to logs; the caller of this method has
    // to pass logs to publish once m_mutex is released, or the entry is lost. The others in the
    // record are not touched.
    participant.phase = CallView::Disconnected;
    participant.endStatus = status;
    participant.end = at;
    LogEntry entry;
    entry.account = participant.uid;
    entry.conference = record->group.has_value();
    if (record->group)
        entry.peer = *record->group;
    else
        entry.peer = record->participants[record->participants.front().uid == participant.uid ? 1 : 0].uid;
    entry.caller = record->participants.front().uid;
    entry.callId = record->id;
    entry.video = record->video;
    entry.direction = record->participants.front().uid == participant.uid ? CallView::Outgoing : CallView::Incoming;
    entry.endReason = endReasonOf(status);
    entry.start = record->start != 0 ? record->start : participant.end;
    entry.end = participant.end;
    logs.push_back(entry);
    const Uuid account = participant.uid;
    Scheduler::instance().after(timing().linger, [this, record, account] {
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_current.find(account.toString());
            // The account may have started another call during the linger; comparing the record,
            // not just the account, keeps that newer entry.
            if (found == m_current.end() || found->second != record)
                return;
            m_current.erase(found);
        }
        // For an account in another process this publish finds no record any more, so the signal
        // it sends tells that process to let go of its mirror.
        publish({account}, {});
    });
}

void CallSwitchboard::conferenceChangeLocked(const Uuid& account, std::vector<ConferenceEntry>& changes)
{
    // Only an account whose session is open here speaks for itself.
    if (!m_sessions.count(account.toString()))
        return;
    const RecordPtr record = currentLocked(account);
    const Participant* me = record ? participantOf(*record, account) : nullptr;
    // m_conferences remembers the call and group each account was last reported in, so repeated
    // publishes of the same state report nothing new.
    const auto joined = m_conferences.find(account.toString());
    if (joined != m_conferences.end()) {
        // Reconnecting still counts as being in the conference; only an ended part, another call
        // or no call is a departure.
        const bool stillIn = record && record->id == joined->second.first && me && me->phase != CallView::Disconnected;
        if (stillIn)
            return;
        changes.push_back({account, joined->second.second, false});
        m_conferences.erase(joined);
    }
    // Tested after the departure above, so an account that has gone from one conference straight
    // into another reports leaving the first and then joining the second. Joining is reported at
    // Confirmed, not while the set-up is running.
    if (record && record->group && me && me->phase == CallView::Confirmed) {
        m_conferences[account.toString()] = {record->id, *record->group};
        changes.push_back({account, *record->group, true});
    }
}

void CallSwitchboard::setMuted(const Uuid& account, bool muted)
{
    RecordPtr record;
    {
        std::lock_guard lock(m_mutex);
        record = currentLocked(account);
        if (!record)
            throw CallError::coreError("there is no call");
        if (record->mirror) {
            forwardLocked(*record, account, Command::Mute, muted);
            return;
        }
        participantOf(*record, account)->muted = muted;
    }
    publish(accountsOf(*record), {});
}

void CallSwitchboard::setVideoMuted(const Uuid& account, bool muted)
{
    RecordPtr record;
    bool mirrored = false;
    {
        std::lock_guard lock(m_mutex);
        // The camera setting is kept per account, outside the record, so it can be made without a
        // call and still holds in the next one.
        if (muted)
            m_videoMuted.insert(account.toString());
        else
            m_videoMuted.erase(account.toString());
        record = currentLocked(account);
        if (record && record->mirror) {
            // The owner tells the others; this phone shows it at once.
            forwardLocked(*record, account, Command::Video, muted);
            mirrored = true;
        }
    }
    if (mirrored)
        publish({account}, {});
    else if (record)
        publish(accountsOf(*record), {});
}

void CallSwitchboard::selectAudio(const Uuid& account, int64_t endpoint)
{
    {
        std::lock_guard lock(m_mutex);
        // Kept per account and not tied to a call; it stays until another endpoint is chosen, and
        // selectedAudio gives nothing for an account that has never chosen.
        m_audio[account.toString()] = endpoint;
    }
    publish({account}, {});
}

std::optional<int64_t> CallSwitchboard::selectedAudio(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_audio.find(account.toString());
    if (found == m_audio.end())
        return std::nullopt;
    return found->second;
}

// Puts the confirmed participants of the calls owned here into Reconnecting and takes them back
// after one step. Mirrored calls are left out, because their phases are decided by the owner.
void CallSwitchboard::interrupt()
{
    std::vector<std::pair<RecordPtr, std::vector<Uuid>>> affected;
    {
        std::lock_guard lock(m_mutex);
        // m_current lists a call once for each account in it; the set makes sure a call between A
        // and B is handled once and not twice.
        std::set<RecordPtr> records;
        for (const auto& [account, record] : m_current) {
            if (!record->mirror)
                records.insert(record);
        }
        for (const RecordPtr& record : records) {
            std::vector<Uuid> accounts;
            for (Participant& participant : record->participants) {
                if (participant.phase == CallView::Confirmed) {
                    participant.phase = CallView::Reconnecting;
                    accounts.push_back(participant.uid);
                }
            }
            if (!accounts.empty())
                affected.emplace_back(record, accounts);
        }
    }
    for (const auto& [record, accounts] : affected) {
        publish(accounts, {});
        // Goes to the scheduler directly, so holding the set-up does not hold the recovery.
        Scheduler::instance().after(timing().step, [this, record, accounts] {
            {
                std::lock_guard lock(m_mutex);
                for (const Uuid& account : accounts) {
                    Participant* participant = participantOf(*record, account);
                    // Whoever hung up while reconnecting stays disconnected.
                    if (participant && participant->phase == CallView::Reconnecting)
                        participant->phase = CallView::Confirmed;
                }
            }
            publish(accounts, {});
        });
    }
}

void CallSwitchboard::postScripted(const Uuid& account, const std::optional<CallView>& view)
{
    std::lock_guard lock(m_mutex);
    if (view)
        m_scripted[account.toString()] = *view;
    else
        m_scripted.erase(account.toString());
    // Called for its clean-up of closed lines; the answer is not needed.
    isReachableLocked(account);
    const auto lines = m_lines.find(account.toString());
    if (lines == m_lines.end())
        return;
    for (const Line& line : lines->second) {
        // Scheduled under m_mutex like the items of publish, so scripted and real views leave a
        // line in the order in which they were made. The view is posted as given, without going
        // through viewOf.
        if (const StreamSink::Ptr sink = line.sink.lock())
            sink->schedule([view, post = line.post](StreamSink& out) { post(out, view); });
    }
}

void CallSwitchboard::failLines(const Uuid& account, const std::string& text)
{
    std::vector<StreamSink::Ptr> sinks;
    {
        std::lock_guard lock(m_mutex);
        const auto lines = m_lines.find(account.toString());
        if (lines == m_lines.end())
            return;
        for (const Line& line : lines->second) {
            if (const StreamSink::Ptr sink = line.sink.lock())
                sinks.push_back(sink);
        }
        // The lines are dropped before the error is posted, so no later view is queued to them.
        // Unless a new line is opened, the signal thread then finds the account unreachable and
        // withdraws its presence.
        lines->second.clear();
    }
    for (const StreamSink::Ptr& sink : sinks)
        sink->schedule([text](StreamSink& out) { out.postError(text); });
}

std::shared_ptr<Session> CallSwitchboard::openSessionOf(const Uuid& account)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(m_mutex);
        // Sessions are held weakly, so a call does not keep one alive. Null means that no session
        // was opened here, that it is gone or that it is closed.
        const auto found = m_sessions.find(account.toString());
        if (found != m_sessions.end())
            session = found->second.lock();
    }
    if (!session || session->isClosed())
        return nullptr;
    return session;
}

// Must be called without m_mutex, which it takes itself and which is not recursive. The record has
// to be changed already, since the views are taken from its state at this moment.
void CallSwitchboard::publish(const std::vector<Uuid>& accounts, const std::vector<LogEntry>& logs)
{
    if (!logs.empty()) {
        {
            std::lock_guard lock(s_staticMutex);
            s_logged->insert(s_logged->end(), logs.begin(), logs.end());
        }
        // Recorded off the caller's thread: storing takes longer than a
        // command should.
        Scheduler::instance().after(std::chrono::milliseconds(0), [this, logs] {
            // The hook is copied under the lock and run without it, so a slow hook does not block
            // timing() or the other statics.
            LogHook hook;
            {
                std::lock_guard lock(s_staticMutex);
                hook = *s_logHook;
            }
            for (const LogEntry& entry : logs) {
                if (!hook)
                    continue;
                // Entries of participants whose session is not open in this process are passed
                // over here; their own process receives them with the state signal and records
                // them itself.
                if (const std::shared_ptr<Session> session = openSessionOf(entry.account))
                    hook(*session, entry);
            }
        });
    }
    std::vector<ConferenceEntry> conferences;
    {
        // Queued under the lock, so the items of each line leave in the
        // order of the changes.
        std::lock_guard lock(m_mutex);
        for (const Uuid& account : accounts) {
            // An account with an entry in m_remote has its phone in another process: it gets the
            // state as a signal, and no line or conference report is made for it here.
            if (const auto remote = m_remote.find(account.toString()); remote != m_remote.end()) {
                const Frozen frozen = freezeLocked(account);
                sendStateLocked(account, &frozen, logs);
                continue;
            }
            conferenceChangeLocked(account, conferences);
            isReachableLocked(account); // drops closed lines
            const auto lines = m_lines.find(account.toString());
            if (lines == m_lines.end() || lines->second.empty())
                continue;
            // One snapshot is shared by all lines of the account. The view is worked out when the
            // sink runs the item, so looking up the peer's account does not happen under m_mutex.
            auto frozen = std::make_shared<const Frozen>(freezeLocked(account));
            for (const Line& line : lines->second) {
                if (const StreamSink::Ptr sink = line.sink.lock())
                    sink->schedule([this, frozen, post = line.post](StreamSink& out) { post(out, viewOf(*frozen)); });
            }
        }
    }
    if (!conferences.empty()) {
        // Written off the caller's thread, as the call records are.
        Scheduler::instance().after(std::chrono::milliseconds(0), [this, conferences] {
            ConferenceHook hook;
            {
                std::lock_guard lock(s_staticMutex);
                hook = *s_conferenceHook;
            }
            for (const ConferenceEntry& entry : conferences) {
                if (!hook)
                    continue;
                if (const std::shared_ptr<Session> session = openSessionOf(entry.account))
                    hook(*session, entry);
            }
        });
    }
    // Told last and without a lock, so a listener that asks for the view in return does not meet a
    // held m_mutex.
    for (const Uuid& account : accounts)
        m_service->feed().publish(topic(account));
}

// --- calls between processes ---

void CallSwitchboard::writeRecord(ByteWriter& out, const Record& record, const std::set<std::string>& videoMuted)
{
    // The order of the fields is the format: readRecord reads them in the same order, and a change
    // in one needs the same change in the other. The mirror and remote flags are not sent, because
    // they only have meaning in the process that holds the record.
    out.writeText(record.id);
    out.writeBool(record.video);
    out.writeOptionPresent(record.group.has_value());
    if (record.group)
        out.writeUuid(record.group->bytes());
    out.writeText(record.groupName);
    out.writeI64(record.start);
    out.writeListCount(record.participants.size());
    // Only cameras of participants are named; the set given in may also hold other accounts of
    // this process, which the recipient has no need to learn.
    std::vector<Uuid> cameraOff;
    for (const Participant& participant : record.participants) {
        out.writeUuid(participant.uid.bytes());
        out.writeEnum(participant.phase);
        out.writeEnum(participant.endStatus);
        out.writeBool(participant.muted);
        out.writeBool(participant.reached);
        out.writeBool(participant.newCertificate);
        out.writeI64(participant.end);
        if (videoMuted.count(participant.uid.toString()))
            cameraOff.push_back(participant.uid);
    }
    out.writeListCount(cameraOff.size());
    for (const Uuid& uid : cameraOff)
        out.writeUuid(uid.bytes());
}

CallSwitchboard::Record CallSwitchboard::readRecord(ByteReader& in)
{
    Record record;
    // Whatever is read from a signal belongs to another process, so it is marked as a mirror, and
    // commands on it are forwarded instead of carried out here.
    record.mirror = true;
    record.id = in.readText();
    record.video = in.readBool();
    if (in.readOptionPresent())
        record.group = Uuid(in.readUuid());
    record.groupName = in.readText();
    record.start = in.readI64();
    // The sum is the size of one participant as written above: 16 for the uuid, 4 for each of two
    // enums, 3 for the bools and 8 for the end, 35 in all. A new field must be added here as well.
    const size_t count = in.readListCount(16 + 4 + 4 + 3 + 8);
    for (size_t i = 0; i < count; ++i) {
        Participant participant;
        participant.uid = Uuid(in.readUuid());
        // The bounds here and in the next line come from the last enumerator of each enumeration;
        // one added after Disconnected or Hangup needs them raised.
        participant.phase = static_cast<CallView::Phase>(in.readEnum(CallView::Disconnected + 1));
        participant.endStatus = static_cast<CallView::EndStatus>(in.readEnum(CallView::Hangup + 1));
        participant.muted = in.readBool();
        participant.reached = in.readBool();
        participant.newCertificate = in.readBool();
        participant.end = in.readI64();
        record.participants.push_back(participant);
    }
    const size_t cameras = in.readListCount(16);
    for (size_t i = 0; i < cameras; ++i)
        record.videoMuted.insert(Uuid(in.readUuid()).toString());
    return record;
}

void CallSwitchboard::sendStateLocked(const Uuid& account, const Frozen* frozen, const std::vector<LogEntry>& logs)
{
    const auto remote = m_remote.find(account.toString());
    if (remote == m_remote.end())
        return;
    // Copied, because the entry may be erased below before the call id and the owner are used for
    // posting.
    const RemoteCall call = remote->second;
    ByteWriter out;
    out.writeBool(frozen->record.has_value());
    if (frozen->record)
        writeRecord(out, *frozen->record, frozen->videoMuted);
    // Only the recipient's own log entries go along. The account is not written, since the
    // receiving side fills in its own.
    std::vector<const LogEntry*> own;
    for (const LogEntry& entry : logs) {
        if (entry.account == account)
            own.push_back(&entry);
    }
    out.writeListCount(own.size());
    for (const LogEntry* entry : own) {
        out.writeUuid(entry->peer.bytes());
        out.writeBool(entry->conference);
        out.writeText(entry->callId);
        out.writeBool(entry->video);
        out.writeEnum(entry->direction);
        out.writeEnum(entry->endReason);
        out.writeI64(entry->start);
        out.writeI64(entry->end);
    }
    // A state without a record is the last one for this call, so the account stops being treated
    // as remote. Keeping the entry would send later changes of the account to a call that is over.
    if (!frozen->record)
        m_remote.erase(remote);
    try {
        if (const std::shared_ptr<CallSignals> queue = signals())
            queue->post(call.owner, account, CallSignals::State, call.callId, out.bytes());
    } catch (const std::exception&) {
        // The other side's process is left out; it ends the call when it
        // finds this one gone.
    }
}

// Sends a participant's command to the caller's account, which owns the call. The call is not
// changed here, so a command that could not be queued is reported by an exception instead of being
// lost silently.
void CallSwitchboard::forwardLocked(const Record& record, const Uuid& account, Command command, bool value)
{
    ByteWriter out;
    out.writeEnum(static_cast<int32_t>(command));
    out.writeBool(value);
    bool posted = false;
    try {
        if (const std::shared_ptr<CallSignals> queue = signals())
            posted = queue->post(account, record.participants.front().uid, CallSignals::Command, record.id, out.bytes());
    } catch (const std::exception&) {
        posted = false;
    }
    if (!posted)
        throw CallError::coreError("the call cannot be reached");
}

void CallSwitchboard::startWatchingLocked()
{
    if (m_watching)
        return;
    // Set under m_mutex, so each switchboard starts one signal thread however many lines are
    // opened or calls placed.
    m_watching = true;
    // The switchboard lives as long as the process, and so may the thread.
    std::thread([self = shared_from_this()] { self->watchSignals(); }).detach();
}

void CallSwitchboard::watchSignals()
{
    // Set one beat back, so the first round announces the open phones at once instead of after a
    // second.
    auto lastBeat = std::chrono::steady_clock::now() - kCallPresenceBeat;
    int64_t lastVersion = -1;
    while (!s_callSignalsExiting) {
        std::this_thread::sleep_for(kCallSignalPoll);
        if (s_callSignalsExiting)
            break;
        const std::shared_ptr<CallSignals> queue = signals();
        if (!queue)
            continue;
        try {
            // Phones are sorted into open and closed under m_mutex, and the database is used after
            // it is released, so file access here does not hold up commands.
            std::vector<std::pair<Uuid, std::shared_ptr<Session>>> here;
            std::vector<Uuid> closed;
            {
                std::lock_guard lock(m_mutex);
                for (const auto& [key, lines] : m_lines) {
                    const std::optional<Uuid> account = Uuid::parse(key);
                    if (!account)
                        continue;
                    const auto session = m_sessions.find(key);
                    const std::shared_ptr<Session> open =
                        session == m_sessions.end() ? nullptr : session->second.lock();
                    if (isReachableLocked(*account) && open && !open->isClosed())
                        here.emplace_back(*account, open);
                    else if (m_announced.erase(key))
                        closed.push_back(*account);
                }
            }
            for (const Uuid& account : closed)
                queue->withdraw(account);
            const auto now = std::chrono::steady_clock::now();
            if (now - lastBeat >= kCallPresenceBeat) {
                lastBeat = now;
                for (const auto& [account, session] : here) {
                    queue->announce(account);
                    std::lock_guard lock(m_mutex);
                    m_announced.insert(account.toString());
                }
                checkPeersGone(*queue);
            }
            // Read before the queues are emptied: a signal committed by another process in the
            // meantime changes the version again and is found in the next round. The starting
            // value -1 makes the first round look in any case.
            const int64_t version = queue->dataVersion();
            if (version == lastVersion)
                continue;
            lastVersion = version;
            for (const auto& [account, session] : here) {
                for (const CallSignals::Signal& signal : queue->take(account, session->boxKeys())) {
                    // Caught for each signal, so one that cannot be read does not stop those
                    // behind it, which take has already removed from the database.
                    try {
                        if (signal.kind == CallSignals::State)
                            receiveState(account, signal.sender, signal.callId, signal.body);
                        else
                            receiveCommand(account, signal.sender, signal.callId, signal.body);
                    } catch (const std::exception&) {
                        // A malformed or refused signal changes nothing.
                    }
                }
            }
        } catch (const std::exception&) {
            // The file is busy for now; looked at again next round.
        }
    }
}

void CallSwitchboard::receiveState(const Uuid& account, const Uuid& sender, const std::string& callId,
                                   const std::vector<uint8_t>& body)
{
    // The whole body is read before the lock is taken or anything is changed, so a malformed
    // signal throws with the call still as it was. requireEnd also refuses bytes left over at the
    // end.
    ByteReader in(body.data(), body.size());
    std::optional<Record> incoming;
    if (in.readBool())
        incoming = readRecord(in);
    std::vector<LogEntry> logs;
    // Smallest size of one entry in the order written by sendStateLocked: 16+1+4+1+4+4+8+8 = 46,
    // with the call id counted as 4.
    const size_t count = in.readListCount(16 + 1 + 4 + 1 + 4 + 4 + 8 + 8);
    for (size_t i = 0; i < count; ++i) {
        LogEntry entry;
        // Taken from the receiving account, not from the signal, so a sender cannot file an entry
        // under another account.
        entry.account = account;
        entry.peer = Uuid(in.readUuid());
        entry.conference = in.readBool();
        entry.callId = in.readText();
        entry.video = in.readBool();
        entry.direction = static_cast<CallView::Direction>(in.readEnum(CallView::Outgoing + 1));
        entry.endReason = in.readEnum(8);
        entry.start = in.readI64();
        entry.end = in.readI64();
        logs.push_back(entry);
    }
    in.requireEnd();
    bool busy = false;
    {
        std::lock_guard lock(m_mutex);
        const RecordPtr existing = currentLocked(account);
        // The mirror is removed only if it is the call named in the signal and the sender is its
        // caller; a late signal about an earlier call must not remove the present one.
        if (!incoming) {
            // The owner let the ended call go from this phone.
            if (!existing || !existing->mirror || existing->id != callId ||
                existing->participants.front().uid != sender)
                return;
            m_current.erase(account.toString());
        } else {
            // Only the caller's side speaks for a call, and only to its
            // participants.
            if (incoming->id != callId || incoming->participants.size() < 2 ||
                incoming->participants.front().uid != sender)
                return;
            // The account has to be a reached callee of the call. The caller itself never holds a
            // mirror of its own call, because its process is the owner.
            const Participant* me = participantOf(*incoming, account);
            if (!me || !me->reached || me == &incoming->participants.front())
                return;
            if (existing && existing->id == callId) {
                // The same call is already known and owned here, so no signal may replace it.
                if (!existing->mirror)
                    return;
            } else if (existing && participantOf(*existing, account)->phase != CallView::Disconnected) {
                busy = me->phase == CallView::Ringing;
            } else if (me->phase != CallView::Ringing) {
                // A call that ended before it rang here.
                return;
            }
            if (!busy) {
                // A log entry that names another call makes the whole signal void, before anything
                // is stored.
                for (const LogEntry& entry : logs) {
                    if (entry.callId != callId)
                        return;
                }
                // The mirror is replaced by a new Record, not edited. A timer that still holds the
                // old one no longer matches the entry in m_current and does nothing.
                m_current[account.toString()] = std::make_shared<Record>(std::move(*incoming));
            }
        }
    }
    // The phone is taken by another call: the owner is told so, and nothing is stored or published
    // here, so the waiting call does not show up. Posted after the lock is released.
    if (busy) {
        ByteWriter out;
        out.writeEnum(static_cast<int32_t>(Command::Busy));
        out.writeBool(true);
        if (const std::shared_ptr<CallSignals> queue = signals())
            queue->post(account, sender, CallSignals::Command, callId, out.bytes());
        return;
    }
    publish({account}, logs);
}

void CallSwitchboard::receiveCommand(const Uuid& account, const Uuid& sender, const std::string& callId,
                                     const std::vector<uint8_t>& body)
{
    ByteReader in(body.data(), body.size());
    // Busy has to stay the last enumerator of Command, because the bound is taken from it.
    const auto command = static_cast<Command>(in.readEnum(static_cast<int32_t>(Command::Busy) + 1));
    const bool value = in.readBool();
    in.requireEnd();
    {
        // Only a participant on another program's phone commands its own
        // part of a call this side owns.
        std::lock_guard lock(m_mutex);
        const RecordPtr record = currentLocked(sender);
        // account is the recipient and must be the caller of the call; sender is found through the
        // entry that place made for remote participants. The call id keeps a late command from
        // acting on a newer call.
        if (!record || record->mirror || record->id != callId || record->participants.front().uid != account)
            return;
        const Participant* participant = participantOf(*record, sender);
        if (!participant || !participant->remote)
            return;
    }
    // The methods below take m_mutex themselves, so the checks above had to release it. The call
    // may change in between, but each method looks it up again. The value matters only for Mute
    // and Video.
    try {
        switch (command) {
        case Command::Answer:
            answer(sender);
            break;
        case Command::Reject:
            reject(sender);
            break;
        case Command::Mute:
            setMuted(sender, value);
            break;
        case Command::Video:
            setVideoMuted(sender, value);
            break;
        case Command::Busy:
            refuseBusy(callId, sender);
            break;
        }
    } catch (const CallError&) {
        // The call moved on meanwhile (answered twice, already ended).
    }
}

// The callee is taken out of the call completely, not ended: it gets no log entry here, and
// without its entry in m_remote no further state is sent to the process that refused.
void CallSwitchboard::refuseBusy(const std::string& callId, const Uuid& account)
{
    RecordPtr record;
    std::vector<LogEntry> logs;
    {
        std::lock_guard lock(m_mutex);
        record = currentLocked(account);
        if (!record || record->id != callId)
            return;
        Participant* callee = participantOf(*record, account);
        if (!callee || callee->phase != CallView::Ringing)
            return;
        callee->reached = false;
        m_current.erase(account.toString());
        m_remote.erase(account.toString());
        bool anyLeft = false;
        // Checks whether another callee is still in the call. If B of a group with B and C is busy
        // while C rings, the caller rings on; if B was the only one, the caller ends with Busy.
        for (size_t i = 1; i < record->participants.size(); ++i) {
            const Participant& other = record->participants[i];
            anyLeft = anyLeft || (other.reached && other.phase != CallView::Disconnected);
        }
        Participant& caller = record->participants.front();
        if (!anyLeft && isRinging(caller.phase))
            endLocked(record, caller, CallView::Busy, now(), logs);
    }
    publish(accountsOf(*record), logs);
}

// Works in three parts: the peers are collected under m_mutex, the database is asked without it,
// and the calls are then changed under it again. The calls may have changed in between, so the
// last part goes through m_current afresh.
void CallSwitchboard::checkPeersGone(CallSignals& queue)
{
    // The phones of other programs this process's calls depend on: remote
    // participants of owned calls, and the owners of mirrored ones.
    std::map<std::string, Uuid> peers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, record] : m_current) {
            if (record->mirror) {
                peers.emplace(record->participants.front().uid.toString(), record->participants.front().uid);
                continue;
            }
            for (const Participant& participant : record->participants) {
                if (participant.remote && participant.reached && participant.phase != CallView::Disconnected)
                    peers.emplace(participant.uid.toString(), participant.uid);
            }
        }
    }
    std::set<std::string> gone;
    for (const auto& [key, uid] : peers) {
        if (!queue.isOpenElsewhere(uid))
            gone.insert(key);
    }
    if (gone.empty())
        return;
    std::set<RecordPtr> affected;
    std::vector<Uuid> accounts;
    std::vector<LogEntry> logs;
    const int64_t at = now();
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_current.begin(); it != m_current.end();) {
            // The pointer and the key are copied and the iterator moved on first, because the
            // erase below destroys the map element they come from.
            const RecordPtr record = it->second;
            const std::string key = it->first;
            ++it;
            if (!record->mirror || !gone.count(record->participants.front().uid.toString()))
                continue;
            // The owner's program went: the call ends here.
            Participant* me = participantOf(*record, Uuid::parse(key).value_or(Uuid()));
            if (!me)
                continue;
            // A running call gets an end status and lingers as usual. One that had already ended
            // waited for the owner's last signal, which will not come any more, so it is removed
            // at once.
            if (me->phase != CallView::Disconnected)
                endLocked(record, *me, CallView::NetworkError, at, logs);
            else
                m_current.erase(key);
            accounts.push_back(me->uid);
        }
        for (const auto& [key, record] : m_current) {
            // Owned records are gathered in a set, because one record stands under several
            // accounts and should be gone through once.
            if (!record->mirror)
                affected.insert(record);
        }
        for (const RecordPtr& record : affected) {
            bool changed = false;
            for (Participant& participant : record->participants) {
                if (participant.remote && participant.phase != CallView::Disconnected &&
                    gone.count(participant.uid.toString())) {
                    endLocked(record, participant, CallView::NetworkError, at, logs);
                    changed = true;
                }
            }
            if (!changed)
                continue;
            // Without its other side a call between two ends for both.
            for (Participant& participant : record->participants) {
                // In a call between A here and B elsewhere, losing B ends A's part with
                // NetworkError too. In a group only the vanished members are ended, and the others
                // go on.
                if (!record->group && participant.reached && participant.phase != CallView::Disconnected)
                    endLocked(record, participant, CallView::NetworkError, at, logs);
            }
            for (const Uuid& account : accountsOf(*record))
                accounts.push_back(account);
        }
    }
    if (!accounts.empty() || !logs.empty())
        publish(accounts, logs);
}

} // namespace localcore
