#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// An export is missing from the core library.
class LookupError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("LookupError"); }
};

} // namespace mervanta
