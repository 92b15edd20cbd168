#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// The core library could not be loaded.
class LibraryLoadError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("LibraryLoadError"); }
};

} // namespace mervanta
