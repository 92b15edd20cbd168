// Leaks planted under the callers that scripts/sanitizer/lsan.supp must not
// reach. Each mode leaks from this program's own code, called the way the
// project's code is called there; run with those suppressions,
// LeakSanitizer must report the leak. A suppression that names a frame
// above the project's code (Qt's image loading, the touch area's event
// handling, the PulseAudio client calls) would hide it.
//   planted_leaks image   a synchronous image provider of an Image element
//   planted_leaks touch   C++ called from a MultiPointTouchArea's pressed
//                         handler
//   planted_leaks pulse   a PulseAudio main loop, context and connection
//                         attempt that are never freed
//   planted_leaks start   a block leaked from main, and, with
//                         PLANTED_LEAK_AT_START set, one leaked by this
//                         program's own static initialiser: the check is
//                         off only while the shared libraries load
//                         (tests/support/leak_check_after_load.cpp)

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickImageProvider>
#include <QQuickWindow>
#include <QTest>

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One block nothing refers to once the function returns.
__attribute__((noinline)) void leakBlock()
{
    char* block = new char[96];
    std::memset(block, 7, 96);
    asm volatile("" : : "r"(block) : "memory");
}

__attribute__((noinline)) void plantedLeakInImageProvider()
{
    leakBlock();
}

__attribute__((noinline)) void plantedLeakInTouchHandler()
{
    leakBlock();
}

// The client library's objects, made as the plug-in's PulseAudio code makes
// them, and dropped.
__attribute__((noinline)) void plantedLeakInPulseClient()
{
    pa_mainloop* loop = pa_mainloop_new();
    pa_proplist* properties = pa_proplist_new();
    pa_context* context = pa_context_new_with_proplist(pa_mainloop_get_api(loop), "planted", properties);
    pa_proplist_free(properties);
    if (context != nullptr)
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

class LeakyImages : public QQuickImageProvider {
public:
    LeakyImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString&, QSize* size, const QSize&) override
    {
        plantedLeakInImageProvider();
        QImage image(4, 4, QImage::Format_RGBA8888);
        image.fill(Qt::red);
        if (size != nullptr)
            *size = image.size();
        return image;
    }
};

class Planter : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void plant() { plantedLeakInTouchHandler(); }
};

int runView(int argc, char* argv[], const QByteArray& qml, bool press)
{
    QGuiApplication app(argc, argv);
    Planter planter;
    QQmlApplicationEngine engine;
    engine.addImageProvider(QStringLiteral("leaky"), new LeakyImages);
    engine.rootContext()->setContextProperty(QStringLiteral("planter"), &planter);
    engine.loadData(qml);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    if (press) {
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(20, 20));
    }
    return 0;
}

__attribute__((noinline)) void plantedLeakAfterStart()
{
    leakBlock();
}

__attribute__((noinline)) int plantedLeakInStaticInitialiser()
{
    if (std::getenv("PLANTED_LEAK_AT_START") != nullptr)
        leakBlock();
    return 1;
}

const int leakedAtStart = plantedLeakInStaticInitialiser();

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "image") {
        return runView(argc, argv,
                       "import QtQuick\n"
                       "Window { width: 40; height: 40; visible: true\n"
                       "  Image { source: \"image://leaky/one\"; asynchronous: false } }\n",
                       false);
    }
    if (mode == "touch") {
        return runView(argc, argv,
                       "import QtQuick\n"
                       "Window { width: 40; height: 40; visible: true\n"
                       "  MultiPointTouchArea { anchors.fill: parent; mouseEnabled: true\n"
                       "    onPressed: planter.plant() } }\n",
                       true);
    }
    if (mode == "pulse") {
        plantedLeakInPulseClient();
        return 0;
    }
    if (mode == "start") {
        plantedLeakAfterStart();
        return leakedAtStart - 1;
    }
    std::fprintf(stderr, "usage: %s image|touch|pulse|start\n", argv[0]);
    return 2;
}

#include "planted_leaks.moc"
