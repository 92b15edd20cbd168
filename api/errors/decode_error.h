#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// Bytes from the core library could not be decoded (past the end, malformed UTF-8, index out of range).
class DecodeError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("DecodeError"); }
};

} // namespace mervanta
