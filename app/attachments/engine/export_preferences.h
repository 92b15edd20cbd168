#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The preferences that exports read: whether to warn before writing a file
// in the clear, and the folder exports go to (empty: ask every time).
class ExportPreferences {
public:
    virtual ~ExportPreferences() = default;

    virtual bool exportAttachmentConfirmationRequired() const = 0;
    // Sets the value at once and completes when it is stored.
    virtual QCoro::Task<void> setExportAttachmentConfirmationRequired(bool required) = 0;
    virtual QString exportLocation() const = 0;
    // Whether the user chose the export folder (rather than it being the
    // default one).
    virtual bool exportLocationChosen() const = 0;
};

} // namespace mervanta
