#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// The core library dropped a pending completion instead of completing it.
class CompleterDroppedError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("CompleterDroppedError"); }
};

} // namespace mervanta
