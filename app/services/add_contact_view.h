#pragma once

#include <QString>

namespace mervanta {

// The screen that adds a contact from a typed or scanned alias: whether it
// is still shown, its failure sheet and the route it may move to.
class AddContactView {
public:
    virtual ~AddContactView() = default;

    virtual bool isShown() const = 0;
    // Shows the failure result sheet with `message`.
    virtual void showFailure(const QString& message) = 0;
    // Replaces the current route with `location`.
    virtual void replaceRoute(const QString& location) = 0;
};

} // namespace mervanta
