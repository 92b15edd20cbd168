#include "phone_functions.h"

#include "audio_endpoints.h"
#include "call.h"
#include "call_kit_link.h"
#include "call_media.h"
#include "plugin_audio.h"
#include "call_objects.h"
#include "command_stream.h"
#include "contact_book.h"
#include "conversation_store.h"
#include "core.h"
#include "core_objects.h"
#include "core_paths.h"
#include "function_table.h"
#include "group_directory.h"
#include "service.h"
#include "video_source.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace localcore {

namespace {

bool videoCallsByDefault()
{
    const char* value = std::getenv("LOCALCORE_VIDEO_CALLS");
    return value != nullptr && std::string_view(value) == "1";
}

// Published on the service's feed when the audio endpoints change.
constexpr const char* kDevicesTopic = "phone-devices";

std::shared_ptr<PhoneSnapshot> phoneOf(Call& call)
{
    std::shared_ptr<PhoneSnapshot> phone = PhoneStateObject::readState(call);
    phone->session->requireOpen();
    return phone;
}

const CallView& callOf(const PhoneSnapshot& phone)
{
    if (!phone.call)
        throw CallError::coreError("the phone has no call");
    return *phone.call;
}

void writeSecurity(ByteWriter& out, const CallView& view)
{
    out.writeUnionTag(view.security);
    if (view.security != CallView::Srtp) {
        out.writeText(view.certificate);
        out.writeText(view.fingerprint);
    }
}

void writeCallState(ByteWriter& out, const CallView& view)
{
    out.writeUnionTag(view.phase);
    // CallInfo
    out.writeText(view.callId);
    out.writeOptionalText(view.displayName);
    out.writeOptionPresent(view.peerUid.has_value());
    if (view.peerUid)
        out.writeUuid(view.peerUid->bytes());
    out.writeOptionalText(view.peerAlias);
    out.writeBool(view.video);
    out.writeEnum(view.direction);
    out.writeBool(view.muted);
    out.writeBool(view.peerMuted);
    if (view.phase == CallView::Confirmed || view.phase == CallView::Reconnecting) {
        out.writeDateTime(view.start);
        writeSecurity(out, view);
    } else if (view.phase == CallView::Disconnected) {
        out.writeDateTime(view.start);
        out.writeDateTime(view.end);
        writeSecurity(out, view);
        out.writeEnum(view.endStatus);
    }
}

} // namespace

void PhoneFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::PhoneState_answer, &PhoneFunctions::answer},
        {fn::PhoneState_audioDevices, &PhoneFunctions::audioDevices},
        {fn::PhoneState_conferenceMembers, &PhoneFunctions::conferenceMembers},
        {fn::PhoneState_currentAudioDevice, &PhoneFunctions::currentAudioDevice},
        {fn::PhoneState_hasCall, &PhoneFunctions::hasCall},
        {fn::PhoneState_makeCall, &PhoneFunctions::makeCall},
        {fn::PhoneState_reject, &PhoneFunctions::reject},
        {fn::PhoneState_selectDevice, &PhoneFunctions::selectDevice},
        {fn::PhoneState_selectVideo, &PhoneFunctions::selectVideo},
        {fn::PhoneState_setMutedAudio, &PhoneFunctions::setMutedAudio},
        {fn::PhoneState_state, &PhoneFunctions::state},
        {fn::Messaging_phone, &PhoneFunctions::phone},
    });
    // Every participant's conversation with the peer (or the group) gets a
    // record of the ended call.
    CallSwitchboard::setLogHook([](Session& session, const CallSwitchboard::LogEntry& entry) {
        ConversationStore::NewItem item;
        item.payload = ItemPayload::callLog(entry.video, entry.endReason, entry.end - entry.start);
        item.direction = entry.direction == CallView::Outgoing ? ConversationItemData::Outgoing
                                                               : ConversationItemData::Incoming;
        // An incoming record is the caller's: the peer of a call between
        // two, the member who called the group in a conference.
        if (item.direction == ConversationItemData::Incoming)
            item.sender = entry.conference ? entry.caller : entry.peer;
        item.timestamp = entry.start;
        try {
            ConversationStore::of(session.shared_from_this())->append(entry.peer, item);
        } catch (const std::exception& e) {
            Core::instance().warn(std::string("the call record was not stored: ") + e.what());
        }
    });
    // A member joining or leaving a group's call says so in the group's
    // conversation: its own line and the other members' name the member.
    CallSwitchboard::setConferenceHook([](Session& session, const CallSwitchboard::ConferenceEntry& entry) {
        try {
            ConversationStore::of(session.shared_from_this())
                ->announceAsMember(entry.group, ItemPayload::groupNotification(entry.joined
                                                                                   ? ItemPayload::JoinedConference
                                                                                   : ItemPayload::LeftConference));
        } catch (const std::exception& e) {
            Core::instance().warn(std::string("the group call line was not stored: ") + e.what());
        }
    });
}

void PhoneFunctions::phone(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    const StreamSink::Ptr sink = call.sink();
    if (session->isClosed()) {
        sink->postError(Session::kEndedText);
        return;
    }
    std::shared_ptr<CallSwitchboard> board = CallSwitchboard::of(session->sharedService());
    Core& core = call.core();
    const auto post = [&core, session, board](StreamSink& out, std::optional<CallView> view) {
        // The user's nickname for the peer of a call between two names the
        // call where a name shows (the call kit's incoming-call notice).
        if (view && !view->conference && view->peerUid && !session->isClosed()) {
            try {
                if (const std::optional<ContactData> peer = ContactBook::find(*session, *view->peerUid);
                    peer && peer->nickname && !peer->nickname->empty())
                    view->displayName = peer->nickname;
            } catch (...) {
                // The directory's name stays.
            }
        }
        // The plug-in's call kit hears of incoming calls, and of their end
        // when the session closes under them.
        const std::string service =
            (CorePaths::serviceRootDir() / session->sharedService()->address().folderName()).string();
        if (session->isClosed()) {
            CallKitLink::instance().observe(session->account(), std::nullopt);
            CallMedia::instance().observe(service, session->account(), std::nullopt);
            PluginAudio::instance().observe(session->account(), std::nullopt);
            return;
        }
        CallKitLink::instance().observe(session->account(), view);
        // The camera's pictures and the sound reach the other participants.
        CallMedia::instance().observe(service, session->account(), view);
        // The plug-in's audio bridge carries the call's sound.
        PluginAudio::instance().observe(session->account(), view);
        auto snapshot = std::make_shared<PhoneSnapshot>();
        snapshot->session = session;
        snapshot->board = board;
        snapshot->call = view;
        // While one of the call kit's calls lives, the devices are its list.
        snapshot->devices = AudioEndpoints::list();
        if (const std::optional<int64_t> selected = board->selectedAudio(session->account())) {
            for (const AudioEndpoint& device : snapshot->devices) {
                if (device.id == *selected)
                    snapshot->current = device;
            }
        }
        PhoneStateObject::postNew(core, out, std::move(snapshot));
    };
    // The phone as it is now, again when the audio endpoints change, and
    // every change of the account's call as it was at that change.
    session->follow(sink, {}, {kDevicesTopic}, [post, session, board](StreamSink& out) {
        post(out, board->view(session->account()));
    });
    board->openLine(session, sink, post);
}

void PhoneFunctions::answer(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = phoneOf(call);
    phone->board->answer(phone->session->account());
}

void PhoneFunctions::audioDevices(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = PhoneStateObject::readState(call);
    call.result().writeListCount(phone->devices.size());
    for (const AudioEndpoint& device : phone->devices)
        AudioDeviceObject::writeNew(call, std::make_shared<AudioEndpoint>(device));
}

void PhoneFunctions::conferenceMembers(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = PhoneStateObject::readState(call);
    const std::vector<CallView::Member> members = phone->call ? phone->call->members : std::vector<CallView::Member>();
    ByteWriter& out = call.result();
    out.writeListCount(members.size());
    for (const CallView::Member& member : members) {
        out.writeUuid(member.uid.bytes());
        out.writeBool(member.active);
        out.writeBool(member.muted);
    }
}

void PhoneFunctions::currentAudioDevice(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = PhoneStateObject::readState(call);
    AudioDeviceObject::writeOptional(call, phone->current ? std::make_shared<AudioEndpoint>(*phone->current) : nullptr);
}

void PhoneFunctions::hasCall(Call& call)
{
    call.result().writeBool(PhoneStateObject::readState(call)->call.has_value());
}

void PhoneFunctions::makeCall(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = phoneOf(call);
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    // A camera given with the call is moved into the core: its reference is
    // taken over here and dropped with the call.
    // Without one, LOCALCORE_VIDEO_CALLS=1 makes the calls of this program
    // video calls (the application never gives a camera).
    bool video = videoCallsByDefault();
    if (call.args().readOptionPresent()) {
        const std::shared_ptr<VideoSource> camera = VideoDeviceObject::readState(call);
        video = camera->id != kMutedVideoDeviceId;
    }
    const Uuid self = phone->session->account();
    if (contact->data.kind != ContactData::Group) {
        phone->board->place(self, {contact->data.uid}, video, std::nullopt, std::string());
        return;
    }
    // A group's call is a conference of its members.
    const std::optional<GroupDirectory::Group> group =
        GroupDirectory::of(phone->session->sharedService())->find(contact->data.uid);
    std::vector<Uuid> members;
    if (group) {
        for (const auto& [member, permission] : group->members)
            members.push_back(member);
    }
    if (std::find(members.begin(), members.end(), self) == members.end())
        throw CallError::coreError("only members of a group can call it");
    phone->board->place(self, members, video, group->uid, group->name);
}

void PhoneFunctions::reject(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = phoneOf(call);
    phone->board->reject(phone->session->account());
}

void PhoneFunctions::selectDevice(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = phoneOf(call);
    const std::shared_ptr<AudioEndpoint> device = AudioDeviceObject::readState(call);
    if (!AudioEndpoints::find(device->id))
        throw CallError::coreError("the audio device is no longer there");
    phone->board->selectAudio(phone->session->account(), device->id);
    CallKitLink::instance().select(device->id);
}

void PhoneFunctions::selectVideo(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = PhoneStateObject::readState(call);
    const std::shared_ptr<VideoSource> camera = VideoDeviceObject::readState(call);
    CommandStream::run(call, [phone, camera] {
        phone->session->requireOpen();
        phone->board->setVideoMuted(phone->session->account(), camera->id == kMutedVideoDeviceId);
    });
}

void PhoneFunctions::setMutedAudio(Call& call)
{
    const std::shared_ptr<PhoneSnapshot> phone = phoneOf(call);
    const bool muted = call.args().readBool();
    phone->board->setMuted(phone->session->account(), muted);
}

void PhoneFunctions::state(Call& call)
{
    writeCallState(call.result(), callOf(*PhoneStateObject::readState(call)));
}

} // namespace localcore
