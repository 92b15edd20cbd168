#pragma once

#include <QObject>

// Several QtTest classes share one executable per area: each test source
// registers its class with one of the macros below instead of defining a
// main(), and the shared main runs the class named on the command line in a
// process of its own (one CTest entry per class), with the application object
// the class asked for.
namespace mervanta::test {

enum class AppKind {
    None,  // no application object (QTEST_APPLESS_MAIN)
    Core,  // QCoreApplication (QTEST_GUILESS_MAIN)
    Gui,   // QGuiApplication (QTEST_MAIN without widgets)
};

using Factory = QObject* (*)();

// Records a test class; returns a value only so that registration can run
// from a namespace-scope initialiser.
int registerTestClass(const char* name, AppKind kind, Factory make, const char* sourceFile);

// A test that starts the executable again as a helper process (another user
// signing in, a peer sending) names the environment variable that marks such
// a start; the shared main then runs `run` in a QCoreApplication instead of a
// test class and exits with its result.
int registerChildProcess(const char* environmentVariable, int (*run)(const QString& value));

} // namespace mervanta::test

#define MERVANTA_TEST_REGISTER_(Class, Kind)                                                                  \
    namespace {                                                                                             \
    [[maybe_unused]] const int mervantaTestRegistered_##Class = ::mervanta::test::registerTestClass(        \
        #Class, ::mervanta::test::AppKind::Kind, []() -> QObject* { return new Class; }, __FILE__);         \
    }

#define MERVANTA_TEST_CHILD_PROCESS(Variable, Function)                                                       \
    namespace {                                                                                             \
    [[maybe_unused]] const int mervantaTestChild_##Function =                                               \
        ::mervanta::test::registerChildProcess(Variable, Function);                                         \
    }

#define MERVANTA_TEST_MAIN(Class) MERVANTA_TEST_REGISTER_(Class, Gui)
#define MERVANTA_TEST_GUILESS_MAIN(Class) MERVANTA_TEST_REGISTER_(Class, Core)
#define MERVANTA_TEST_APPLESS_MAIN(Class) MERVANTA_TEST_REGISTER_(Class, None)
