#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A value had another type than the one required (reverse request shape, callback token).
class TypeMismatchError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("TypeMismatchError"); }
};

} // namespace mervanta
