#include "tests/support/view_test_registry.h"

#include <QtQuickTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mervanta::test {
namespace {

std::map<std::string, ViewSetupFactory>& setups()
{
    static std::map<std::string, ViewSetupFactory> entries;
    return entries;
}

} // namespace

int registerViewTestSetup(const char* name, ViewSetupFactory make)
{
    setups()[name] = make;
    return int(setups().size());
}

} // namespace mervanta::test

// Usage: tst_views --setup <name> -input <folder> [Qt Quick Test arguments].
int main(int argc, char* argv[])
{
    using namespace mervanta::test;
    std::vector<char*> args{argv[0]};
    const char* name = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--setup") == 0 && i + 1 < argc)
            name = argv[++i];
        else
            args.push_back(argv[i]);
    }
    const auto found = name ? setups().find(name) : setups().end();
    if (found == setups().end()) {
        std::fprintf(stderr, "Name a registered view test set-up with --setup:");
        for (const auto& [known, make] : setups())
            std::fprintf(stderr, " %s", known.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    const int count = int(args.size());
    args.push_back(nullptr);
    std::unique_ptr<QObject> setup(found->second());
    return quick_test_main_with_setup(count, args.data(), name, nullptr, setup.get());
}
