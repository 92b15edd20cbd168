#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// An operation was used in a state that does not allow it (binding not initialised, second initialisation, interface hash mismatch, no element).
class StateError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("StateError"); }
};

} // namespace mervanta
