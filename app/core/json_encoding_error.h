#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A value that JSON cannot encode (an unsupported type, or a number that is
// not finite).
class JsonEncodingError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("JsonEncodingError"); }
};

} // namespace mervanta
