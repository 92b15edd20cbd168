#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// A channel call that no handler on the other side answers. Callers that
// have a fallback catch this one.
class MissingPluginError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("MissingPluginError"); }
};

} // namespace mervanta
