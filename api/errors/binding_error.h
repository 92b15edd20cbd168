#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// Family of failures that a synchronous call lets through unchanged: core errors, panics, disposed handles and the per-operation error values.
class BindingError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("BindingError"); }
};

} // namespace mervanta
