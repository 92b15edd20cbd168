#pragma once

#include "api/errors/mervanta_error.h"
#include "app/utils/formatters.h"

namespace mervanta {

// An attachment of a type that can run code (a program, script, installer,
// shortcut or launcher) was to be opened with its default program. Such
// files are never opened from the application; the user exports them.
class RefusedAttachmentTypeError : public MervantaError {
public:
    explicit RefusedAttachmentTypeError(const QString& fileName)
        : RefusedAttachmentTypeError(
              fileName, QStringLiteral("%1 can run programs and is not opened from the app; export it instead")
                            .arg(shownFileName(fileName)))
    {
    }
    // With the text the user reads, in the user's language.
    RefusedAttachmentTypeError(const QString& fileName, const QString& message)
        : MervantaError(message)
        , m_fileName(fileName)
    {
    }
    QString typeName() const override { return QStringLiteral("RefusedAttachmentTypeError"); }
    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace mervanta
