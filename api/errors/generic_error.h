#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// An error reply arrived for an operation that has no error decoder; carries the whole reply.
class GenericError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("GenericError"); }
};

} // namespace mervanta
