#pragma once

#include "api/contacts/uid.h"

#include <QString>

#include <variant>

namespace mervanta {

// The outcome of adding a contact by alias: the contact that was added or
// already existed, or a catalogue text for the user.
struct AddContactResult {
    struct AddContactSuccess {
        Uid uid;
        friend bool operator==(const AddContactSuccess&, const AddContactSuccess&) = default;
    };
    struct AddContactFailure {
        QString message;
        friend bool operator==(const AddContactFailure&, const AddContactFailure&) = default;
    };

    std::variant<AddContactSuccess, AddContactFailure> value;

    const AddContactSuccess* success() const { return std::get_if<AddContactSuccess>(&value); }
    const AddContactFailure* failure() const { return std::get_if<AddContactFailure>(&value); }
    friend bool operator==(const AddContactResult&, const AddContactResult&) = default;
};

} // namespace mervanta
