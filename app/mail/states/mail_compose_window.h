#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The pop-out compose window's application, run in an engine of its own.
class MailComposeWindow {
public:
    // Decodes the JSON argument; for the type "mail_compose" it would connect
    // to the window channel it names and show the composer. Pop-out windows
    // are not built yet, so this opens nothing.
    static QCoro::Task<void> run(QString argument);
};

} // namespace mervanta
