#pragma once

#include "api/app/app.h"
#include "api/async/stream.h"
#include "api/contacts/uid.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"

#include <QUuid>

#include <functional>
#include <stdexcept>

namespace mervanta::test {

// The session of the profile chosen last.
inline Messaging currentSession()
{
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging) {
        throw std::runtime_error("no session");
    }
    return *messaging;
}

// The first item of a one-item stream.
template <typename T>
T firstOf(Stream<T> stream)
{
    return awaitTask(stream.first());
}

// Every item of a stream that ends; its error is rethrown.
template <typename T>
QList<T> itemsOf(Stream<T> stream)
{
    return LocalAccounts::itemsOf(std::move(stream));
}

// The account identifier that the local core's account data names.
inline Uid accountUid(const SigninData& data)
{
    return Uid(QUuid::fromString(LocalAccounts::ticketField(data, "account")));
}

// The message of the failure of type E that the call throws, or a marker
// text when it throws none.
template <typename E>
QString failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace mervanta::test
