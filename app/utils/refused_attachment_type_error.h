#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// An attachment of a type that can run code (a program, script, installer,
// shortcut or launcher) was to be opened with its default program. Such
// files are never opened from the application; the user exports them.
class RefusedAttachmentTypeError : public MervantaError {
public:
    explicit RefusedAttachmentTypeError(const QString& fileName)
        : MervantaError(QStringLiteral("%1 can run programs and is not opened from the app; export it instead").arg(fileName))
        , m_fileName(fileName)
    {
    }
    QString typeName() const override { return QStringLiteral("RefusedAttachmentTypeError"); }
    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace mervanta
