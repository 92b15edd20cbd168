#pragma once

#include "app/utils/desktop_files.h"

#include "api/errors/mervanta_error.h"

namespace mervanta {

// The platform could not open a file with its default program.
class OpenFileError : public MervantaError {
public:
    explicit OpenFileError(const DesktopFiles::OpenResult& result)
        : MervantaError(result.typeName() + QStringLiteral(": ") + result.message), m_result(result)
    {
    }
    QString typeName() const override { return QStringLiteral("OpenFileError"); }
    const DesktopFiles::OpenResult& result() const { return m_result; }

private:
    DesktopFiles::OpenResult m_result;
};

} // namespace mervanta
