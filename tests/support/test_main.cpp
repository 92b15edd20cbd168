/*
 * Collects test classes and helper-process entries in two lists, then runs one of them per
 * process. The registration functions are called from namespace-scope initialisers in the test
 * sources, so both lists are filled before main() reads them. main() looks for a helper start
 * first, then picks a class by name, builds the application object that class asked for and hands
 * the remaining arguments to QtTest.
 */
#include "tests/support/test_registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace mervanta::test {
namespace {

struct Entry {
    const char* name;
    AppKind kind;
    Factory make;
    const char* sourceFile;
};

std::vector<Entry>& registry()
{
    // A function-local static is built on first use, so registrations from other sources work
    // whatever order their initialisers run in.
    static std::vector<Entry> entries;
    return entries;
}

struct Child {
    const char* variable;
    int (*run)(const QString&);
};

std::vector<Child>& children()
{
    static std::vector<Child> entries;
    return entries;
}

void listClasses()
{
    for (const Entry& entry : registry())
        std::printf("%s\n", entry.name);
}

} // namespace

int registerTestClass(const char* name, AppKind kind, Factory make, const char* sourceFile)
{
    registry().push_back({name, kind, make, sourceFile});
    return int(registry().size());
}

int registerChildProcess(const char* environmentVariable, int (*run)(const QString& value))
{
    children().push_back({environmentVariable, run});
    return int(children().size());
}

} // namespace mervanta::test

// Usage: <executable> <TestClass> [QtTest arguments]. With a single class
// registered the name may be left out; --list-classes prints the names.
int main(int argc, char* argv[])
{
    using namespace mervanta::test;
    for (const Child& child : children()) {
        // An empty value counts as unset, so a helper must be started with a non-empty one.
        if (const QString value = qEnvironmentVariable(child.variable); !value.isEmpty()) {
            QCoreApplication app(argc, argv);
            return child.run(value);
        }
    }
    const Entry* chosen = nullptr;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--list-classes") == 0) {
        listClasses();
        return 0;
    }
    if (argc > 1) {
        for (const Entry& entry : registry()) {
            if (std::strcmp(entry.name, argv[1]) == 0)
                chosen = &entry;
        }
        if (chosen)
            first = 2;
    }
    // With one class registered, an unmatched first argument stays in place: `exe -v2` leaves
    // first at 1 and QtTest receives -v2.
    if (!chosen && registry().size() == 1)
        chosen = &registry().front();
    if (!chosen) {
        std::fprintf(stderr, "Name the test class to run (--list-classes lists them)\n");
        return 2;
    }

    // QtTest sees the program name and the arguments after the class name.
    std::vector<char*> args{argv[0]};
    for (int i = first; i < argc; ++i)
        args.push_back(argv[i]);
    // Taken before the terminating null is added. The application object keeps a reference to
    // count and may lower it when it removes Qt's own options, so it must outlive app.
    int count = int(args.size());
    args.push_back(nullptr);

    std::unique_ptr<QCoreApplication> app;
    switch (chosen->kind) {
    case AppKind::None:
        break;
    case AppKind::Core:
        app = std::make_unique<QCoreApplication>(count, args.data());
        break;
    case AppKind::Gui:
        app = std::make_unique<QGuiApplication>(count, args.data());
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
        break;
    }
    // Made only now, so the test's constructor can already use the application object.
    std::unique_ptr<QObject> test(chosen->make());
    QTest::setMainSourcePath(chosen->sourceFile);
    const int status = QTest::qExec(test.get(), count, args.data());
    test.reset(); // before the application object, as QTEST_MAIN does
    return status;
}
