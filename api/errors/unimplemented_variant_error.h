#pragma once

#include "api/errors/decode_error.h"

namespace mervanta {

// A union tag names no variant; the message is empty.
class UnimplementedVariantError : public DecodeError {
public:
    using DecodeError::DecodeError;
    QString typeName() const override { return QStringLiteral("UnimplementedVariantError"); }
};

} // namespace mervanta
