#pragma once

#include "app/input/engine/text_editing_value.h"

namespace mervanta {

// Turns an edit of a text field (the value before, the value the edit made)
// into the value the field keeps. A formatter with nothing to do answers the
// new value unchanged.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;
};

} // namespace mervanta
