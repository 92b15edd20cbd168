#pragma once

// The notice that a mail went out: "Email sent" in the catalogue of the
// engine `context` lives in, taking the place of the result shown before
// and closing by itself.

class QObject;

namespace mervanta {

void showMailSentNotice(const QObject* context);

} // namespace mervanta
