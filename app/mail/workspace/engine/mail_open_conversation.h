#pragma once

// Leaving the mail screens for a contact's conversation, and for a call to
// the contact: the conversation's route is shown first, and the call is
// placed after the next frame, once that conversation is on screen (the
// call screen then opens over it, and closing the call lands there).

#include "api/handles/handle_types.h"
#include "app/mail/engine/mail_directory.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace mervanta {

// What leaving needs; tests give their own.
struct MailLeaveHooks {
    // Shows a location ("/conversations/<uid>").
    std::function<void(const QString& location)> go;
    // Runs the step once, after the window's next frame.
    std::function<void(std::function<void()> step)> afterNextFrame;
    // Places a call to the contact.
    std::function<void(const Contact& contact)> placeCall;
};

// The program's hooks for an object of the views: its engine's router,
// the next frame of the window its pages show in, and the calling service.
// Outside a QML engine there is no router: leaving does nothing.
MailLeaveHooks mailLeaveHooksOf(QObject* viewObject);

// Runs the step once after the next frame `window` draws, or after a second
// when it draws none (hidden, minimised); without a window, soon.
void mailAfterNextFrame(QObject* window, std::function<void()> step);

// Goes to the contact's conversation ("/conversations/" and the uid in the
// directory's text form) and, with `call`, places a call to the contact
// after the next frame. A contact read without its core handle cannot be
// called: only its conversation opens.
void openMailConversation(const MailLeaveHooks& hooks, const MailDirectory& directory,
                          const MailDirectoryContact& contact, bool call = false);

} // namespace mervanta
