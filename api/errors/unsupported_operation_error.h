#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A reverse request named an unknown namespace or function, or its result has no answer form.
class UnsupportedOperationError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("UnsupportedOperationError"); }
};

} // namespace mervanta
