// Adds a contact while the process exits. The library's workers run until
// the library's own exit handler stops them, which comes after the
// destructors of whatever the library made on first use: a contact list still
// being read or changed when the application returns from main looks its
// users up in the service then. Here the handler below does it at that
// moment: registered after the library was loaded and before any user was
// looked up, it runs after everything those look-ups made has been torn down,
// and before the workers stop. Freed memory is overwritten (see the test's
// environment), so a look-up that reads what was torn down fails the run.

#include "api/contacts/contact_list_calls.h"
#include "tests/support/open_accounts.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unistd.h>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::OpenAccounts;

namespace {

// Kept until the exit handler is done: it spins this application's events
// while it waits for the library's answer.
QCoreApplication* g_app = nullptr;
OpenAccounts* g_people = nullptr;

void addContactAtExit()
{
    bool added = false;
    try {
        const ContactList contacts = MessagingCalls::writeOnlyContactList(g_people->session(QStringLiteral("ann")));
        LocalAccounts::itemsOf(ContactListCalls::addContact(contacts, g_people->uid(QStringLiteral("ben")),
                                                            {QStringLiteral("ben")}));
        added = true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "adding the contact failed: %s\n", error.what());
    }
    // The temporary folder of the service and profiles goes with the accounts.
    delete g_people;
    if (!added) {
        std::fflush(stderr);
        _exit(1);
    }
    std::printf("added during the exit\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    g_app = new QCoreApplication(argc, argv);
    g_people = new OpenAccounts;
    if (!g_people->isValid())
        return 1;
    // Loads the library: its exit handler runs after the one registered next.
    g_people->start();
    std::atexit(&addContactAtExit);
    g_people->open({QStringLiteral("ben"), QStringLiteral("ann")});
    // Once now, so the look-ups the exit repeats have been made before it.
    const ContactList contacts = MessagingCalls::writeOnlyContactList(g_people->session(QStringLiteral("ben")));
    LocalAccounts::itemsOf(ContactListCalls::addContact(contacts, g_people->uid(QStringLiteral("ann")),
                                                        {QStringLiteral("ann")}));
    return 0;
}
