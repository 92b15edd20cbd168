#pragma once

#include "api/errors/binding_error.h"

namespace mervanta {

// A handle that was moved into the core library was used again.
class DisposedHandleError : public BindingError {
public:
    using BindingError::BindingError;
    QString typeName() const override { return QStringLiteral("DisposedHandleError"); }
};

} // namespace mervanta
