#pragma once

#include "api/errors/mervanta_error.h"

namespace mervanta {

// Raised by the close action of a reply; ends a stream and is not an error there.
class StreamClosedSignal : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("StreamClosedSignal"); }
};

} // namespace mervanta
