#pragma once

#include "api/errors/binding_error.h"

namespace mervanta {

// Error reported by the core library; the error type of every stream (one message text).
class CoreError : public BindingError {
public:
    using BindingError::BindingError;
    QString typeName() const override { return QStringLiteral("CoreError"); }
};

} // namespace mervanta
