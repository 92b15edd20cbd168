#pragma once

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <stdexcept>

namespace mervanta::test {

// A user of the local core in a test: signed up, with its session open.
struct OpenAccount {
    QString name;
    SigninData data;
    Uid uid;
    Messaging session;
};

// Named users of one local service, each signed up and opened in a profile
// folder of its own (named after the user) under one temporary root, and
// the contacts they keep of each other. The first open() starts the
// bindings, which start once per process. Calls act on the profile opened
// or chosen (use) last; a session opened earlier keeps acting on its own.
class OpenAccounts {
public:
    bool isValid() const { return m_accounts.isValid(); }
    // The folders and the start-up of the bindings, for what a test does
    // beyond these users.
    const LocalAccounts& accounts() const { return m_accounts; }
    QString profileDir(const QString& name) const { return m_accounts.profileDir(name); }
    QStringList coreLogLines(const QString& name) const { return m_accounts.coreLogLines(name); }

    // The password a user signs up with: "ann" has "Ann-Pass".
    static QString password(const QString& name)
    {
        return name.left(1).toUpper() + name.mid(1) + QStringLiteral("-Pass");
    }

    // Starts the bindings, for a test that sets more up before its users
    // (open() starts them otherwise).
    void start()
    {
        if (!m_started) {
            m_accounts.start();
            m_started = true;
        }
    }

    // Signs `name` up (with `email` when given) in its own profile and opens
    // its session; later calls act on it.
    const OpenAccount& open(const QString& name, const std::optional<QString>& email = std::nullopt)
    {
        start();
        m_accounts.useProfile(name);
        const SigninData data = LocalAccounts::signUp(name, password(name), email);
        App::open(data);
        m_open.push_back({name, data, accountUid(data), currentSession()});
        return m_open.back();
    }

    // Signs up and opens each in turn: the last one is chosen afterwards.
    void open(const QStringList& names)
    {
        for (const QString& name : names) {
            open(name);
        }
    }

    // `owner` keeps each of `others` as a contact named after them.
    void addContacts(const QString& owner, const QStringList& others) const
    {
        const ContactList contacts = MessagingCalls::writeOnlyContactList(session(owner));
        for (const QString& other : others) {
            LocalAccounts::itemsOf(ContactListCalls::addContact(contacts, uid(other), {other}));
        }
    }

    // Later calls act on the profile of `name`.
    void use(const QString& name) const { m_accounts.useProfile(name); }

    const OpenAccount& operator[](const QString& name) const
    {
        for (const OpenAccount& account : m_open) {
            if (account.name == name) {
                return account;
            }
        }
        throw std::runtime_error("no open account " + name.toStdString());
    }
    const Messaging& session(const QString& name) const { return (*this)[name].session; }
    const Uid& uid(const QString& name) const { return (*this)[name].uid; }

private:
    LocalAccounts m_accounts;
    bool m_started = false;
    std::deque<OpenAccount> m_open; // references stay valid as users are added
};

} // namespace mervanta::test
