/*
 * Models one group event as a variant of small value structs, each exposing its data through
 * fields() for generic code to walk. Structs that carry data also name their fields, while the
 * others are told apart only by which alternative is active. Equality covers the alternative and
 * its fields, and the hash is declared to agree with it.
 */
#pragma once

#include "api/codec/union_codec.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"

#include <QString>

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// A group event shown as a line in the group's conversation.
struct GroupNotification {
    struct MemberJoined {
        Uid member;
        // No default member initializer in the first variant: g++ 12 would
        // then not count the union as default-constructible inside its own
        // definition. A default union value-initialises it anyway.
        GroupPermission permission;
        // Must list the names in the order fields() ties the members, since the two are matched by
        // position.
        static constexpr std::array fieldNames = {"member", "permission"};
        // Ties references, not copies, so a caller can assign to the members through the tuple;
        // the const overload gives read-only access.
        auto fields() { return std::tie(member, permission); }
        auto fields() const { return std::tie(member, permission); }
        friend bool operator==(const MemberJoined&, const MemberJoined&) = default;
    };
    struct PermissionChanged {
        Uid member;
        // An initializer is possible here because this struct is not the first alternative of
        // Variants.
        GroupPermission permission = GroupPermission::user;
        static constexpr std::array fieldNames = {"member", "permission"};
        auto fields() { return std::tie(member, permission); }
        auto fields() const { return std::tie(member, permission); }
        friend bool operator==(const PermissionChanged&, const PermissionChanged&) = default;
    };
    struct MemberLeft {
        Uid member;
        static constexpr std::array fieldNames = {"member"};
        auto fields() { return std::tie(member); }
        auto fields() const { return std::tie(member); }
        friend bool operator==(const MemberLeft&, const MemberLeft&) = default;
    };
    // With no fields, any two values compare equal; the event is the alternative itself.
    struct GroupCreated {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const GroupCreated&, const GroupCreated&) = default;
    };
    struct GroupDeleted {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const GroupDeleted&, const GroupDeleted&) = default;
    };
    struct JoinedConference {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const JoinedConference&, const JoinedConference&) = default;
    };
    struct LeftConference {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const LeftConference&, const LeftConference&) = default;
    };

    using Variants = std::variant<MemberJoined, PermissionChanged, MemberLeft, GroupCreated, GroupDeleted,
                                  JoinedConference, LeftConference>;
    // Default construction selects the first alternative, MemberJoined.
    Variants value;

    // "GroupNotification.memberLeft(member: <uuid>)", "GroupNotification.groupCreated()".
    QString toString() const;

    static constexpr const char* typeName = "GroupNotification";
    // Same order as Variants: index 2 is MemberLeft and "memberLeft". Reordering one list without
    // the other would mislabel events.
    static constexpr std::array variantNames = {"memberJoined", "permissionChanged", "memberLeft", "groupCreated",
                                                "groupDeleted", "joinedConference",  "leftConference"};
    // Variants compare their index first, so MemberJoined and PermissionChanged with the same
    // member and permission are unequal.
    friend bool operator==(const GroupNotification&, const GroupNotification&) = default;
};

// Permission is left out of the hash, so two changes for one member that differ only there collide
// but stay unequal.
size_t qHash(const GroupNotification& notification, size_t seed = 0);

} // namespace mervanta
