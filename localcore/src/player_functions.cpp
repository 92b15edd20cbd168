/*
 * Serves the voice-note calls by reading handles and arguments from the call, then answering at
 * once or through a stream sink. A session yields a player handle, and the player starts playbacks
 * and recordings that report to the sink. State handles carry both a snapshot and the running
 * object: getters write fields of the snapshot, while seek, setPaused and finish go to the object.
 * Playing needs only a length, taken from the stored audio or else from the attachment's own
 * facts.
 */
#include "player_functions.h"

#include "attachment_cipher.h"
#include "attachment_store.h"
#include "call.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "player_objects.h"
#include "synthetic_voice_note.h"

namespace localcore {

namespace {

// What playAudio needs of its Attachment argument (the stored variant).
struct StoredVoiceNote {
    Uuid id;
    std::optional<int64_t> durationMs;
};

// Reads the argument in its serialized order. Fields that playback does not use are still read,
// because each read moves the reader to the next field; skipping one would make the later reads
// start at the wrong place.
StoredVoiceNote readStoredAttachment(Call& call)
{
    ByteReader& args = call.args();
    if (args.readUnionTag(4) != 3)
        throw CallError::coreError("only a stored attachment can be played");
    // The attachment handle, borrowed: the reference passed for the call is
    // dropped when this returns.
    call.readHandle<CoreObject>(HandleType::AttachmentReady);
    StoredVoiceNote note{Uuid(args.readUuid()), std::nullopt};
    args.readText(); // name
    args.readI64();  // size
    args.readI64();  // media type, two words
    args.readI64();
    if (args.readOptionPresent()) {
        // Tag 0 carries two 32-bit picture dimensions, the other variant one 64-bit duration. Only
        // the second sets durationMs, so for a picture it stays empty.
        if (args.readUnionTag(2) == 0) {
            args.readU32(); // picture width and height
            args.readU32();
        } else {
            note.durationMs = static_cast<int64_t>(args.readU64());
        }
    }
    args.readEnum(2); // direction
    args.readBool();  // paused
    // Only variant 2 is followed by a status value; reading it for the others would consume bytes
    // that are not there.
    if (args.readUnionTag(3) == 2)
        args.readI32(); // error status
    return note;
}

// The plain bytes of one of the session's attachments, when it is stored
// whole here.
std::optional<std::vector<uint8_t>> storedBytes(Session& session, const Uuid& id)
{
    // An unknown id, an unfinished transfer and an exception from the store or the cipher all give
    // the same empty result, which lets playAudio fall back to the attachment's stated duration.
    try {
        const std::optional<AttachmentRecord> record = AttachmentStore::find(session, id);
        if (!record || !AttachmentStore::isTransferComplete(session, id))
            return std::nullopt;
        return AttachmentCipher::readAll(record->key, AttachmentStore::filePath(session, id));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void PlayerFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::PlayerState_duration, &PlayerFunctions::playerDuration},
        {fn::PlayerState_ended, &PlayerFunctions::playerEnded},
        {fn::PlayerState_paused, &PlayerFunctions::playerPaused},
        {fn::PlayerState_position, &PlayerFunctions::playerPosition},
        {fn::PlayerState_seek, &PlayerFunctions::seek},
        {fn::PlayerState_setPaused, &PlayerFunctions::setPaused},
        {fn::Player_playAudio, &PlayerFunctions::playAudio},
        {fn::Player_recordAudio, &PlayerFunctions::recordAudio},
        {fn::RecorderState_done, &PlayerFunctions::recorderDone},
        {fn::RecorderState_duration, &PlayerFunctions::recorderDuration},
        {fn::RecorderState_finish, &PlayerFunctions::finish},
        {fn::Messaging_player, &PlayerFunctions::player},
    });
}

void PlayerFunctions::player(Call& call)
{
    // The session is checked before a handle is written, so the result gets a player only after
    // requireOpen has returned.
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    PlayerObject::writeNew(call, std::move(session));
}

void PlayerFunctions::playAudio(Call& call)
{
    std::shared_ptr<Session> session = PlayerObject::readState(call);
    // The arguments are read here, before scheduling, because the job does not capture the call.
    // It holds copies of the session pointer and the note, but core only by reference, so the core
    // must outlive the job.
    const StoredVoiceNote note = readStoredAttachment(call);
    const StreamSink::Ptr sink = call.sink();
    Core& core = call.core();
    sink->schedule([session, note, &core](StreamSink& out) {
        // Checked inside the job, since the session may close between the call and the moment the
        // job runs.
        if (session->isClosed()) {
            out.postError(Session::kEndedText);
            return;
        }
        // The length of the audio itself, else the one the attachment's
        // media facts give.
        std::optional<int64_t> duration;
        if (const std::optional<std::vector<uint8_t>> bytes = storedBytes(*session, note.id))
            duration = SyntheticVoiceNote::durationOf(*bytes);
        // The fallback is in milliseconds and is scaled by 1000 to microseconds: 2500 becomes
        // 2500000. A duration found in the audio itself is left as it is.
        if (!duration && note.durationMs)
            duration = *note.durationMs * 1000;
        if (!duration) {
            out.postError("the voice note cannot be read");
            return;
        }
        std::make_shared<VoiceNotePlayback>(core, out.shared_from_this(), *duration)->start();
    });
}

void PlayerFunctions::recordAudio(Call& call)
{
    std::shared_ptr<Session> session = PlayerObject::readState(call);
    const StreamSink::Ptr sink = call.sink();
    // Unlike playAudio, this checks the session and starts during the call itself. A closed
    // session is reported on the sink, not thrown.
    if (session->isClosed()) {
        sink->postError(Session::kEndedText);
        return;
    }
    std::make_shared<VoiceNoteRecording>(call.core(), sink)->start();
}

void PlayerFunctions::playerDuration(Call& call)
{
    call.result().writeI64(PlayerStateObject::readState(call)->state.duration);
}

void PlayerFunctions::playerEnded(Call& call)
{
    call.result().writeBool(PlayerStateObject::readState(call)->state.ended);
}

void PlayerFunctions::playerPaused(Call& call)
{
    call.result().writeBool(PlayerStateObject::readState(call)->state.paused);
}

void PlayerFunctions::playerPosition(Call& call)
{
    call.result().writeI64(PlayerStateObject::readState(call)->state.position);
}

// The handle is taken before the position argument. The snapshot is not changed here, so
// playerPosition on the same handle still answers the old position.
void PlayerFunctions::seek(Call& call)
{
    const std::shared_ptr<PlayerStateSnapshot> state = PlayerStateObject::readState(call);
    state->playback->seek(call.args().readI64());
}

void PlayerFunctions::setPaused(Call& call)
{
    const std::shared_ptr<PlayerStateSnapshot> state = PlayerStateObject::readState(call);
    state->playback->setPaused(call.args().readBool());
}

void PlayerFunctions::recorderDone(Call& call)
{
    const std::shared_ptr<RecorderStateSnapshot> state = RecorderStateObject::readState(call);
    // The presence flag is written in both cases and the bytes only after a true flag, so a reader
    // knows whether bytes follow.
    call.result().writeOptionPresent(state->state.done.has_value());
    if (state->state.done)
        call.result().writeBytes(*state->state.done);
}

void PlayerFunctions::recorderDuration(Call& call)
{
    call.result().writeI64(RecorderStateObject::readState(call)->state.duration);
}

void PlayerFunctions::finish(Call& call)
{
    RecorderStateObject::readState(call)->recording->finish();
}

} // namespace localcore
