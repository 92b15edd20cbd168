#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

// What the export flows ask the user, shown by the window's views: the
// confirmation dialog with its don't-show-again box, and the folder picker.
class ExportPrompts {
public:
    struct Confirmation {
        QString title;
        QString message;
        QString confirmLabel;
        QString cancelLabel;
        QString dontShowAgainLabel;
        // Called with whether the confirmation is still required when the
        // user changes the box (ticked: false).
        std::function<void(bool)> onDontShowAgain;
    };

    virtual ~ExportPrompts() = default;

    // True only when the user confirmed; cancel and dismissal give false.
    virtual QCoro::Task<bool> confirm(Confirmation confirmation) = 0;
    // The picked folder, or nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickDirectory() = 0;
};

} // namespace mervanta
