#include "call_switchboard.h"

#include "call_error.h"
#include "scheduler.h"
#include "service.h"
#include "session.h"

#include <algorithm>

namespace localcore {

namespace {

std::mutex s_staticMutex;
CallSwitchboard::Timing s_timing;
CallSwitchboard::LogHook s_logHook;
std::vector<CallSwitchboard::LogEntry> s_logged;
// Services live as long as the process, and so do their switchboards.
std::map<const Service*, std::shared_ptr<CallSwitchboard>> s_boards;

bool isRinging(CallView::Phase phase)
{
    return phase == CallView::Contacting || phase == CallView::Ringing;
}

bool isEstablished(CallView::Phase phase)
{
    return phase >= CallView::Connecting && phase <= CallView::Reconnecting;
}

} // namespace

std::shared_ptr<CallSwitchboard> CallSwitchboard::of(const std::shared_ptr<Service>& service)
{
    std::lock_guard lock(s_staticMutex);
    std::shared_ptr<CallSwitchboard>& slot = s_boards[service.get()];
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

void CallSwitchboard::setLogHook(LogHook hook)
{
    std::lock_guard lock(s_staticMutex);
    s_logHook = std::move(hook);
}

std::vector<CallSwitchboard::LogEntry> CallSwitchboard::loggedCalls()
{
    std::lock_guard lock(s_staticMutex);
    return s_logged;
}

void CallSwitchboard::clearLoggedCalls()
{
    std::lock_guard lock(s_staticMutex);
    s_logged.clear();
}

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

int64_t CallSwitchboard::now()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void CallSwitchboard::openLine(const std::shared_ptr<Session>& session, const StreamSink::Ptr& sink, Poster post)
{
    std::lock_guard lock(m_mutex);
    m_lines[session->account().toString()].push_back({sink, std::move(post)});
    m_sessions[session->account().toString()] = session;
}

bool CallSwitchboard::isReachableLocked(const Uuid& account)
{
    auto found = m_lines.find(account.toString());
    if (found == m_lines.end())
        return false;
    std::erase_if(found->second, [](const Line& line) {
        const StreamSink::Ptr sink = line.sink.lock();
        return !sink || sink->isFinished();
    });
    return !found->second.empty();
}

CallSwitchboard::RecordPtr CallSwitchboard::currentLocked(const Uuid& account) const
{
    const auto found = m_current.find(account.toString());
    return found == m_current.end() ? nullptr : found->second;
}

CallSwitchboard::Participant* CallSwitchboard::participantOf(Record& record, const Uuid& account)
{
    for (Participant& participant : record.participants) {
        if (participant.uid == account)
            return &participant;
    }
    return nullptr;
}

std::vector<Uuid> CallSwitchboard::accountsOf(const Record& record) const
{
    std::vector<Uuid> accounts;
    for (const Participant& participant : record.participants) {
        if (participant.reached)
            accounts.push_back(participant.uid);
    }
    return accounts;
}

CallSwitchboard::Frozen CallSwitchboard::freezeLocked(const Uuid& account) const
{
    Frozen frozen{account, std::nullopt, m_videoMuted, std::nullopt};
    if (const RecordPtr current = currentLocked(account))
        frozen.record = *current;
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
    if (!frozen.record)
        return frozen.scripted;
    const Record& record = *frozen.record;
    const Uuid& account = frozen.account;
    const std::set<std::string>& videoMuted = frozen.videoMuted;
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
    view.start = record.start != 0 ? record.start : me.end;
    view.endStatus = me.endStatus;
    const bool established = record.start != 0;
    bool peerVideo = false;
    if (record.group) {
        view.conference = true;
        view.peerUid = record.group;
        view.displayName = record.groupName;
        view.security = CallView::Srtp;
        for (const Participant& other : record.participants) {
            if (other.uid == account || !other.reached)
                continue;
            view.members.push_back({other.uid, isEstablished(other.phase), other.muted});
            peerVideo = peerVideo || (isEstablished(other.phase) && !videoMuted.count(other.uid.toString()));
        }
    } else {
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
    view.ownVideo = view.isEstablished() && !ownVideoMuted;
    view.peerVideo = view.isEstablished() && peerVideo;
    return view;
}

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
            if (participantOf(*current, caller)->phase != CallView::Disconnected)
                throw CallError::coreError("a call is already in progress");
        }
        for (const Uuid& callee : callees) {
            if (callee == caller || participantOf(*record, callee))
                continue;
            Participant participant{callee, CallView::Ringing};
            const RecordPtr theirs = currentLocked(callee);
            if (theirs && participantOf(*theirs, callee)->phase != CallView::Disconnected) {
                participant.reached = false;
                busy = true;
            } else if (!isReachableLocked(callee)) {
                participant.reached = false;
            } else {
                ++reached;
            }
            record->participants.push_back(participant);
        }
        if (record->participants.size() < 2)
            throw CallError::coreError(group ? "the group has no other members to call" : "there is nobody to call");
        for (const Participant& participant : record->participants) {
            if (participant.reached)
                m_current[participant.uid.toString()] = record;
        }
    }
    publish(accountsOf(*record), {});
    const Timing times = timing();
    Scheduler::instance().after(times.step, [this, record, reached, busy, caller] {
        std::vector<LogEntry> logs;
        const int64_t at = now();
        {
            std::lock_guard lock(m_mutex);
            Participant& me = record->participants.front();
            if (me.phase != CallView::Contacting)
                return;
            if (reached == 0)
                endLocked(record, me, busy ? CallView::Busy : CallView::ContactUnavailable, at, logs);
            else
                me.phase = CallView::Ringing;
        }
        publish({caller}, logs);
    });
    if (reached > 0)
        scheduleRingTimeout(record);
}

void CallSwitchboard::scheduleRingTimeout(const RecordPtr& record)
{
    Scheduler::instance().after(timing().ringTimeout, [this, record] {
        std::vector<LogEntry> logs;
        const int64_t at = now();
        {
            std::lock_guard lock(m_mutex);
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

void CallSwitchboard::scheduleSetup(const RecordPtr& record, std::vector<Uuid> accounts)
{
    const auto advance = [this, record, accounts](CallView::Phase from, CallView::Phase to) {
        {
            std::lock_guard lock(m_mutex);
            for (const Uuid& account : accounts) {
                Participant* participant = participantOf(*record, account);
                if (!participant || participant->phase != from)
                    continue;
                participant->phase = to;
                if (to != CallView::Confirmed)
                    continue;
                if (record->start == 0)
                    record->start = now();
                if (!record->group) {
                    const Participant& other = record->participants[record->participants.front().uid == account ? 1 : 0];
                    participant->newCertificate =
                        m_knownCertificates.insert(account.toString() + ">" + other.uid.toString()).second;
                }
            }
        }
        publish(accountsOf(*record), {});
    };
    const auto step = timing().step;
    Scheduler::instance().after(step, [advance] { advance(CallView::Connecting, CallView::Securing); });
    Scheduler::instance().after(step * 2, [advance] { advance(CallView::Securing, CallView::Confirmed); });
}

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
        me->phase = CallView::Connecting;
        starting.push_back(account);
        Participant& caller = record->participants.front();
        if (isRinging(caller.phase)) {
            caller.phase = CallView::Connecting;
            starting.push_back(caller.uid);
        }
    }
    publish(accountsOf(*record), {});
    scheduleSetup(record, starting);
}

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
        if (me.phase == CallView::Disconnected)
            return;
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
            if (found == m_current.end() || found->second != record)
                return;
            m_current.erase(found);
        }
        publish({account}, {});
    });
}

void CallSwitchboard::setMuted(const Uuid& account, bool muted)
{
    RecordPtr record;
    {
        std::lock_guard lock(m_mutex);
        record = currentLocked(account);
        if (!record)
            throw CallError::coreError("there is no call");
        participantOf(*record, account)->muted = muted;
    }
    publish(accountsOf(*record), {});
}

void CallSwitchboard::setVideoMuted(const Uuid& account, bool muted)
{
    RecordPtr record;
    {
        std::lock_guard lock(m_mutex);
        if (muted)
            m_videoMuted.insert(account.toString());
        else
            m_videoMuted.erase(account.toString());
        record = currentLocked(account);
    }
    if (record)
        publish(accountsOf(*record), {});
}

void CallSwitchboard::selectAudio(const Uuid& account, int64_t endpoint)
{
    {
        std::lock_guard lock(m_mutex);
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

void CallSwitchboard::interrupt()
{
    std::vector<std::pair<RecordPtr, std::vector<Uuid>>> affected;
    {
        std::lock_guard lock(m_mutex);
        std::set<RecordPtr> records;
        for (const auto& [account, record] : m_current)
            records.insert(record);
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
        Scheduler::instance().after(timing().step, [this, record, accounts] {
            {
                std::lock_guard lock(m_mutex);
                for (const Uuid& account : accounts) {
                    Participant* participant = participantOf(*record, account);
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
    isReachableLocked(account);
    const auto lines = m_lines.find(account.toString());
    if (lines == m_lines.end())
        return;
    for (const Line& line : lines->second) {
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
        lines->second.clear();
    }
    for (const StreamSink::Ptr& sink : sinks)
        sink->schedule([text](StreamSink& out) { out.postError(text); });
}

void CallSwitchboard::publish(const std::vector<Uuid>& accounts, const std::vector<LogEntry>& logs)
{
    if (!logs.empty()) {
        {
            std::lock_guard lock(s_staticMutex);
            s_logged.insert(s_logged.end(), logs.begin(), logs.end());
        }
        // Recorded off the caller's thread: storing takes longer than a
        // command should.
        Scheduler::instance().after(std::chrono::milliseconds(0), [this, logs] {
            LogHook hook;
            {
                std::lock_guard lock(s_staticMutex);
                hook = s_logHook;
            }
            for (const LogEntry& entry : logs) {
                std::shared_ptr<Session> session;
                {
                    std::lock_guard lock(m_mutex);
                    const auto found = m_sessions.find(entry.account.toString());
                    if (found != m_sessions.end())
                        session = found->second.lock();
                }
                if (hook && session && !session->isClosed())
                    hook(*session, entry);
            }
        });
    }
    {
        // Queued under the lock, so the items of each line leave in the
        // order of the changes.
        std::lock_guard lock(m_mutex);
        for (const Uuid& account : accounts) {
            isReachableLocked(account); // drops closed lines
            const auto lines = m_lines.find(account.toString());
            if (lines == m_lines.end() || lines->second.empty())
                continue;
            auto frozen = std::make_shared<const Frozen>(freezeLocked(account));
            for (const Line& line : lines->second) {
                if (const StreamSink::Ptr sink = line.sink.lock())
                    sink->schedule([this, frozen, post = line.post](StreamSink& out) { post(out, viewOf(*frozen)); });
            }
        }
    }
    for (const Uuid& account : accounts)
        m_service->feed().publish(topic(account));
}

} // namespace localcore
