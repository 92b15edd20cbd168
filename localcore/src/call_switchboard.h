#pragma once

#include "call_view.h"
#include "stream_sink.h"
#include "uuid.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace localcore {

class ByteReader;
class ByteWriter;
class CallSignals;
class Service;
class Session;

// The call signalling of one service: every call between its accounts, as
// each participant sees it. A call is placed to a person (two participants)
// or to a group (a conference of the members who can be reached); it rings
// on the phones of the called accounts, is answered, set up and secured in
// steps, and ends for each participant with an end status. Each change is
// published on the service's feed as "phone:<account uid>"; a participant
// keeps seeing the ended call for a moment, then the phone has no call.
//
// An account can be called while one of its profiles follows its phone
// (Messaging.phone); one with a call in progress is busy.
//
// Calls reach phones of other processes (another program on the same
// service) through CallSignals: the process where a call is placed owns it
// and decides every change; it sends each change to the participants whose
// phones are elsewhere, and their processes keep a copy (a mirror) that
// their phones show and whose commands go back to the owner. A participant
// whose process ends leaves the call with a network error.
class CallSwitchboard : public std::enable_shared_from_this<CallSwitchboard> {
public:
    struct Timing {
        // Between contacting and ringing and between the set-up states.
        std::chrono::milliseconds step{40};
        // How long a call rings before it counts as not answered.
        std::chrono::milliseconds ringTimeout{30000};
        // How long an ended call stays on the phone.
        std::chrono::milliseconds linger{1500};
    };

    // A call record for the conversations of the participants: one per
    // participant when the call has ended for them.
    struct LogEntry {
        Uuid account;
        // The other person, or the group of a conference.
        Uuid peer;
        // Who placed the call.
        Uuid caller;
        bool conference = false;
        std::string callId;
        bool video = false;
        CallView::Direction direction = CallView::Outgoing;
        // The CallEndReason index.
        int32_t endReason = 7;
        // Microseconds since the epoch; the start is the end for a call that
        // was never established.
        int64_t start = 0;
        int64_t end = 0;
    };
    // Records the call in the conversations of the participant's session.
    using LogHook = std::function<void(Session&, const LogEntry&)>;

    // A participant of a group's call joined it (its call was set up) or
    // left it (its call ended after it had joined).
    struct ConferenceEntry {
        Uuid account;
        Uuid group;
        bool joined = true;
    };
    // Writes the line into the group conversation of the participant's
    // session; run in the process where that session is open.
    using ConferenceHook = std::function<void(Session&, const ConferenceEntry&)>;

    static std::shared_ptr<CallSwitchboard> of(const std::shared_ptr<Service>& service);
    static std::string topic(const Uuid& account) { return "phone:" + account.toString(); }

    // The timing a process starts with: the defaults above, the linger time
    // from LOCALCORE_CALL_LINGER_MS when it is set.
    static Timing builtInTiming();
    static Timing timing();
    static void setTiming(const Timing& timing);
    // While held (a test's switch), the timed steps of a call's set-up
    // (contacting to ringing, connecting to confirmed) wait; letting go
    // schedules them with their delays.
    static void holdSetup(bool held);
    // Where ended calls are recorded (for participants with a session open
    // in this process); every entry is also kept in the list that
    // loggedCalls() answers.
    static void setLogHook(LogHook hook);
    static void setConferenceHook(ConferenceHook hook);
    static std::vector<LogEntry> loggedCalls();
    static void clearLoggedCalls();
    // The CallEndReason index of a CallEndStatus index.
    static int32_t endReasonOf(CallView::EndStatus status);

    explicit CallSwitchboard(std::shared_ptr<Service> service) : m_service(std::move(service)) {}

    // Posts one phone item: the call as the account saw it at the change.
    using Poster = std::function<void(StreamSink&, const std::optional<CallView>&)>;

    // A phone stream of the account's session is open; the account can be
    // called while one is. Every change of the account's call is posted to
    // it as it was at that change, so no state of a call is skipped.
    void openLine(const std::shared_ptr<Session>& session, const StreamSink::Ptr& sink, Poster post);

    std::optional<CallView> view(const Uuid& account);

    // Places a call from the caller to the callees (one person, or the other
    // members of the group). Fails when the caller has a call in progress.
    void place(const Uuid& caller, const std::vector<Uuid>& callees, bool video,
               const std::optional<Uuid>& group, const std::string& groupName);
    // Answers the account's ringing incoming call; fails when none rings.
    void answer(const Uuid& account);
    // Declines a ringing incoming call, cancels an outgoing one that has not
    // been answered and hangs up an established one; fails without a call.
    void reject(const Uuid& account);
    void setMuted(const Uuid& account, bool muted);
    // The account turned its camera off (the muted video device) or on.
    void setVideoMuted(const Uuid& account, bool muted);
    // The audio endpoint the account's call uses (none until one is selected).
    void selectAudio(const Uuid& account, int64_t endpoint);
    std::optional<int64_t> selectedAudio(const Uuid& account);
    // The network of every established call drops for a moment: the calls
    // reconnect and are confirmed again a step later.
    void interrupt();

    // Tests: posts a phone item with the given call (none: no call) to the
    // account's open phone streams, as if its call had changed so. The
    // scripted call stays on the account's phone (later items show it while
    // the account has no call of the switchboard) until a scripted "no call";
    // the switchboard's own calls are left as they are.
    void postScripted(const Uuid& account, const std::optional<CallView>& view);
    // Tests: ends the account's open phone streams with a core error.
    void failLines(const Uuid& account, const std::string& text);

private:
    struct Participant {
        Uuid uid;
        CallView::Phase phase = CallView::Contacting;
        CallView::EndStatus endStatus = CallView::Hangup;
        bool muted = false;
        // False when the call never reached this callee (busy, unreachable).
        bool reached = true;
        // The peer's certificate was new to this participant.
        bool newCertificate = false;
        int64_t end = 0;
        // Owned calls: the participant's phone is in another process.
        bool remote = false;
    };
    struct Record {
        std::string id;
        bool video = false;
        std::optional<Uuid> group;
        std::string groupName;
        std::vector<Participant> participants; // the caller first
        int64_t start = 0;
        // A copy of a call owned by another process; changes come from there.
        bool mirror = false;
        // Mirrors: the participants whose camera is off, as the owner knows.
        std::set<std::string> videoMuted;
    };
    using RecordPtr = std::shared_ptr<Record>;

    RecordPtr currentLocked(const Uuid& account) const;
    static Participant* participantOf(Record& record, const Uuid& account);
    static const Participant* participantOf(const Record& record, const Uuid& account)
    {
        return participantOf(const_cast<Record&>(record), account);
    }
    bool isReachableLocked(const Uuid& account);
    // The account's session while it is open, else null (takes the lock).
    std::shared_ptr<Session> openSessionOf(const Uuid& account);
    // Ends the call for one participant; the entries to log are collected.
    // Every participant a change ends gets the same end time.
    void endLocked(const RecordPtr& record, Participant& participant, CallView::EndStatus status, int64_t at,
                   std::vector<LogEntry>& logs);
    // Moves the participants of the list that are still in the phase "from"
    // to the next phase after a step, and on to confirmed.
    void scheduleSetup(const RecordPtr& record, std::vector<Uuid> accounts);
    void scheduleRingTimeout(const RecordPtr& record);
    void publish(const std::vector<Uuid>& accounts, const std::vector<LogEntry>& logs);
    // Whether the account of this process joined or left a group's call
    // since its last change; noted in m_conferences.
    void conferenceChangeLocked(const Uuid& account, std::vector<ConferenceEntry>& changes);
    std::vector<Uuid> accountsOf(const Record& record) const;
    static int64_t now();

    std::shared_ptr<Service> m_service;
    std::mutex m_mutex;
    std::map<std::string, RecordPtr> m_current;
    struct Line {
        std::weak_ptr<StreamSink> sink;
        Poster post;
    };
    // The call of one account as it stood at a change.
    struct Frozen {
        Uuid account;
        std::optional<Record> record;
        std::set<std::string> videoMuted;
        std::optional<CallView> scripted;
    };
    Frozen freezeLocked(const Uuid& account) const;
    std::optional<CallView> viewOf(const Frozen& frozen) const;

    // Signalling with other processes.
    enum class Command : int32_t { Answer = 0, Reject = 1, Mute = 2, Video = 3, Busy = 4 };
    std::shared_ptr<CallSignals> signals();
    // Sends a participant's command on a mirrored call to its owner.
    void forwardLocked(const Record& record, const Uuid& account, Command command, bool value);
    // The signal thread: takes what other processes sent to the accounts
    // whose phones are open here, keeps those phones announced, and ends
    // calls with participants whose process has gone.
    void startWatchingLocked();
    void watchSignals();
    void receiveState(const Uuid& account, const Uuid& sender, const std::string& callId, const std::vector<uint8_t>& body);
    void receiveCommand(const Uuid& account, const Uuid& sender, const std::string& callId,
                        const std::vector<uint8_t>& body);
    void refuseBusy(const std::string& callId, const Uuid& account);
    void checkPeersGone(CallSignals& signals);
    void sendStateLocked(const Uuid& account, const Frozen* frozen, const std::vector<LogEntry>& logs);
    static void writeRecord(ByteWriter& out, const Record& record, const std::set<std::string>& videoMuted);
    static Record readRecord(ByteReader& in);

    std::map<std::string, std::vector<Line>> m_lines;
    // Remote participants of the calls owned here, by account.
    struct RemoteCall {
        std::string callId;
        Uuid owner;
    };
    std::map<std::string, RemoteCall> m_remote;
    // Accounts whose open phones this process has announced.
    std::set<std::string> m_announced;
    bool m_watching = false;
    std::map<std::string, std::weak_ptr<Session>> m_sessions;
    // The group call each account of this process has joined: call id and
    // group, by account.
    std::map<std::string, std::pair<std::string, Uuid>> m_conferences;
    std::map<std::string, int64_t> m_audio;
    std::set<std::string> m_videoMuted;
    // Scripted calls of tests, by account.
    std::map<std::string, CallView> m_scripted;
    // Certificates a participant has seen before ("viewer>peer").
    std::set<std::string> m_knownCertificates;
};

} // namespace localcore
