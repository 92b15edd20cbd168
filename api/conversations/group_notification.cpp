#include "api/conversations/group_notification.h"

#include "api/codec/printed_form.h"

#include <type_traits>

namespace mervanta {

QString GroupNotification::toString() const
{
    return PrintedForm::of(*this);
}

size_t qHash(const GroupNotification& notification, size_t seed)
{
    // The variant and, where there is one, the member; both take part in
    // equality, so equal notifications hash alike.
    const size_t memberHash = std::visit(
        [seed](const auto& variant) -> size_t {
            if constexpr (requires { variant.member; }) {
                return qHash(variant.member, seed);
            } else {
                return seed;
            }
        },
        notification.value);
    return memberHash ^ notification.value.index();
}

} // namespace mervanta
