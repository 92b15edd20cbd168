#pragma once

#include <QObject>

// The view tests of every area share one Qt Quick Test runner (tst_views).
// An area registers the set-up object its QML tests need (the context
// properties they drive, the services they fake) under its name; the runner
// is started with `--setup <name> -input <the area's qml folder>`.
namespace mervanta::test {

using ViewSetupFactory = QObject* (*)();

int registerViewTestSetup(const char* name, ViewSetupFactory make);

} // namespace mervanta::test

// The set-up is made before the application object, as Qt Quick Test does.
#define MERVANTA_VIEW_TEST_SETUP(name, SetupClass)                                                            \
    namespace {                                                                                             \
    [[maybe_unused]] const int mervantaViewSetup_##SetupClass =                                             \
        ::mervanta::test::registerViewTestSetup(#name, []() -> QObject* { return new SetupClass; });        \
    }
