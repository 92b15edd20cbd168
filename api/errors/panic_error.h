#pragma once

#include "api/errors/binding_error.h"

namespace mervanta {

// The core library failed while running a call (its panic text), or a synchronous call aborted before it was dispatched.
class PanicError : public BindingError {
public:
    using BindingError::BindingError;
    QString typeName() const override { return QStringLiteral("PanicError"); }
};

} // namespace mervanta
