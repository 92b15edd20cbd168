#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A reply carried an action byte other than 0 to 3.
class UnsupportedMessageError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("UnsupportedMessageError"); }
};

} // namespace mervanta
