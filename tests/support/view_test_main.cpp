#include "tests/support/view_test_registry.h"

#include "app/platform/colour_emoji.h"
#include "app/platform/scene_graph_choice.h"
#include "app/widgets/raster_style_effects.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlEngine>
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

// Hands Qt Quick Test's calls on to the area's set-up, after giving the
// views the set-up the program makes at start (colour emoji, the renderer
// and the software forms of the style's effects).
class RunnerSetup : public QObject {
    Q_OBJECT

public:
    explicit RunnerSetup(QObject* area)
        : m_area(area)
    {
    }

public slots:
    void applicationAvailable()
    {
        preferColourEmoji({QGuiApplication::font().family(), QStringLiteral("Roboto")});
        SceneGraphChoice::apply();
        forward("applicationAvailable()");
    }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        RasterStyleEffects::install(*engine);
        forward("qmlEngineAvailable(QQmlEngine*)", Q_ARG(QQmlEngine*, engine));
    }
    void cleanupTestCase() { forward("cleanupTestCase()"); }

private:
    // An area's set-up has the calls it needs and no others.
    void forward(const char* member, QGenericArgument argument = QGenericArgument(nullptr))
    {
        const int index = m_area->metaObject()->indexOfMethod(member);
        if (index != -1)
            m_area->metaObject()->method(index).invoke(m_area, argument);
    }

    QObject* m_area;
};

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
    RunnerSetup runner(setup.get());
    return quick_test_main_with_setup(count, args.data(), name, nullptr, &runner);
}

#include "view_test_main.moc"
