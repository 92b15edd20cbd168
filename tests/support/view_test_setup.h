#pragma once

#include "tests/support/open_accounts.h"
#include "tests/support/view_test_registry.h"

#include <QObject>

class QQmlEngine;

namespace mervanta {
class EngineContext;
}

namespace mervanta::test {

// The base of an area's view test set-up (registered with
// MERVANTA_VIEW_TEST_SETUP): each QML engine gets the context and the root
// view state that the views read (catalogue, theme, router) on a core
// service reset for it, then the area adds the objects its QML tests reach
// by name. Warnings fail the tests through the test cases' failOnWarning.
class ViewTestSetup : public QObject {
    Q_OBJECT

public:
    // How the context reads an identifier the views are given.
    enum class Uids {
        core,   // as the program does, through the core library
        tests,  // the tests' own identifiers (test_uids.h), without the core
        parsed, // any identifier text, without asking the core
    };

    explicit ViewTestSetup(Uids uids = Uids::core);

public slots:
    void qmlEngineAvailable(QQmlEngine* engine);

protected:
    // Once, before the first engine's context is made: what the area's views
    // read from outside the engine for the whole run (accounts, sources,
    // the event log).
    virtual void prepareRun();
    // With each engine, once the core service is reset and before the
    // context and the root view state are made: what the service answers
    // them from the start.
    virtual void prepareCore();
    // With each engine's context made: the objects the area's QML tests use.
    virtual void addHosts(QQmlEngine& engine, EngineContext& context) = 0;

    // Gives the engine's QML `object` under `name`.
    static void expose(QQmlEngine& engine, const char* name, QObject* object);

private:
    Uids m_uids;
    bool m_prepared = false;
};

// The set-up of view tests over the local core library: Ann, the user of the
// views, signed in, with Ben as her contact, both in this process and on one
// service for the whole run. Identifiers are read without the core.
class TwoUserViewTestSetup : public ViewTestSetup {
    Q_OBJECT

public:
    TwoUserViewTestSetup()
        : ViewTestSetup(Uids::parsed)
    {
    }

protected:
    const OpenAccounts& users() const { return m_users; }
    // Once both are signed up, Ann's profile the current one: the sources
    // the area's views read from her session.
    virtual void useSessions() = 0;

private:
    void prepareRun() final;

    OpenAccounts m_users;
};

// The set-up of an area whose QML tests need the views' context and one
// object of their own: a `Host` made with each engine, under `hostName`.
template <typename Host>
class HostViewTestSetup : public ViewTestSetup {
public:
    HostViewTestSetup(const char* hostName, Uids uids)
        : ViewTestSetup(uids)
        , m_hostName(hostName)
    {
    }

protected:
    void addHosts(QQmlEngine& engine, EngineContext&) override { expose(engine, m_hostName, new Host(engine)); }

private:
    const char* m_hostName;
};

} // namespace mervanta::test

// Registers the set-up `name` of HostViewTestSetup<Host> (identifiers read
// as ViewTestSetup::Uids::uids says).
#define MERVANTA_VIEW_TEST_HOST(name, hostName, Host, uids)                                                   \
    namespace {                                                                                             \
    [[maybe_unused]] const int mervantaViewHost_##Host = ::mervanta::test::registerViewTestSetup(           \
        #name, []() -> QObject* {                                                                           \
            return new ::mervanta::test::HostViewTestSetup<Host>(hostName,                                  \
                                                                 ::mervanta::test::ViewTestSetup::Uids::uids); \
        });                                                                                                 \
    }
