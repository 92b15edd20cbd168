#pragma once

#include "core_object.h"

namespace localcore {

// A core object with no behaviour, made by the handle test function so that
// handle passing and counting can be tested for every handle type.
class TestObject : public CoreObject {
public:
    explicit TestObject(HandleType type) : CoreObject(type) {}
};

} // namespace localcore
