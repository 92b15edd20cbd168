/*
 * Looks up the chat views' texts in the onboarding catalogue at the moment each one is asked for.
 * One macro generates the plain getters, which pass this object to onboardingCatalogue and call a
 * single catalogue method. deleteTitle is written out because it chooses between two texts by a
 * count. Nothing is stored here, so a getter returns whatever the catalogue gives for that call.
 */
#include "app/chats/files/engine/chat_texts.h"

#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

namespace mervanta {

// The first argument is the getter declared in the header, the second the catalogue method it
// calls. They are separate because the two names can differ, as where deleteText reads delete_.
#define MERVANTA_CHAT_TEXT(name, key)                                                                                 \
    QString ChatTexts::name() const { return onboardingCatalogue(this)->key(); }

MERVANTA_CHAT_TEXT(back, back)
MERVANTA_CHAT_TEXT(sendFiles, sendFiles)
MERVANTA_CHAT_TEXT(send, send)
MERVANTA_CHAT_TEXT(compressing, compressing)
MERVANTA_CHAT_TEXT(processing, processing)
MERVANTA_CHAT_TEXT(files, files)
MERVANTA_CHAT_TEXT(contact, contact)
MERVANTA_CHAT_TEXT(deleteText, delete_)
MERVANTA_CHAT_TEXT(forward, forward)
MERVANTA_CHAT_TEXT(exportText, export_)
MERVANTA_CHAT_TEXT(share, share)
MERVANTA_CHAT_TEXT(openExternal, openExternal)
MERVANTA_CHAT_TEXT(printDocument, printDocument)
MERVANTA_CHAT_TEXT(hd, hd)
MERVANTA_CHAT_TEXT(copy, copy)
MERVANTA_CHAT_TEXT(edit, edit)
MERVANTA_CHAT_TEXT(reply, reply)
MERVANTA_CHAT_TEXT(deleteForEveryone, deleteForEveryone)
MERVANTA_CHAT_TEXT(deleteForEveryoneDescription, deleteForEveryoneDescription)
MERVANTA_CHAT_TEXT(deleteForMe, deleteForMe)
MERVANTA_CHAT_TEXT(deleteForMeDescription, deleteForMeDescription)
MERVANTA_CHAT_TEXT(loadingCamera, loadingCamera)
MERVANTA_CHAT_TEXT(cameraFlash, cameraFlash)
MERVANTA_CHAT_TEXT(exposureMode, exposureMode)
MERVANTA_CHAT_TEXT(focusMode, focusMode)
MERVANTA_CHAT_TEXT(audio, audio)
MERVANTA_CHAT_TEXT(captureOrientation, captureOrientation)
MERVANTA_CHAT_TEXT(flashOff, flashOff)
MERVANTA_CHAT_TEXT(autoMode, auto_)
MERVANTA_CHAT_TEXT(always, always)
MERVANTA_CHAT_TEXT(flashTorch, flashTorch)
MERVANTA_CHAT_TEXT(locked, locked)
MERVANTA_CHAT_TEXT(reset, reset)
MERVANTA_CHAT_TEXT(exposureOffset, exposureOffset)
MERVANTA_CHAT_TEXT(switchCamera, switchCamera)
MERVANTA_CHAT_TEXT(play, play)
MERVANTA_CHAT_TEXT(pause, pause)
MERVANTA_CHAT_TEXT(playbackPosition, playbackPosition)
MERVANTA_CHAT_TEXT(volume, volume)

#undef MERVANTA_CHAT_TEXT

QString ChatTexts::deleteTitle(int count) const
{
    const auto texts = onboardingCatalogue(this);
    // A count below 2, so also 0 or a negative one, takes the title without a number; 2 is the
    // first to pass its count on.
    return count < 2 ? texts->deleteMessageTitle() : texts->deleteMessagesTitle(count);
}

} // namespace mervanta

#include "moc_chat_texts.cpp"
