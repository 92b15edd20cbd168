// The real root view and services in a window of the test's own, for the
// end-to-end runs of pages no control of the program leads to yet: it starts
// as the program starts (the profile in MERVANTA_PROFILE_DIR, the core
// library beside it, the main window 1280 by 720 titled "Mervanta") and then
// takes commands, one a line, on its standard input:
//     go <location>           the router goes there, as a link would take it
//     find <n> <name> [p...]  answers, on one line "probe <n> <json>", every
//                             visible item called <name>: its rectangle in
//                             the window and the properties p (text when
//                             none is named; "a.b" reads b of the object
//                             in the item's property a)
//     popout <n> <name> [p...] the same in the program's other visible
//                             top-level windows (pop-out windows), each
//                             item with its window's "title"
//     call <name> <path> <n>  calls the invokable method at the end of
//                             <path> ("a.m": m of the object in the
//                             item's property a) with the integer n, on
//                             the first visible item called <name>, and
//                             answers "called <path>" or "not called
//                             <path>": for the steps of a flow that no
//                             control of the program starts
// and ends when its standard input is closed.
// The test reads the window through these answers as a person reads the
// screen: where a label stands and what it says; it presses with the pointer
// and types with the keyboard like anyone else.
#include "api/async/detached_task.h"
#include "app/core/profile_folder.h"
#include "app/platform/quick_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/default_startup_steps.h"
#include "app/widgets/accessible_quick_items.h"
#include "app/widgets/engine_context.h"
#include "host/button_key_activation.h"
#include "host/in_process_multi_window.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

QJsonValue toJson(const QVariant& value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    return json.isNull() && value.isValid() ? QJsonValue(value.toString()) : json;
}

// A property of `object`, or along a path of object properties ("a.b").
QVariant readProperty(QObject* object, const QString& path)
{
    const QStringList steps = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; object && i + 1 < steps.size(); ++i)
        object = qvariant_cast<QObject*>(object->property(steps[i].toUtf8().constData()));
    return object ? object->property(steps.last().toUtf8().constData()) : QVariant();
}

void describe(QQuickWindow* window, const QString& name, QStringList properties, bool titled, QJsonArray& items)
{
    if (properties.isEmpty())
        properties << QStringLiteral("text");
    QList<QQuickItem*> found;
    collect(window->contentItem(), name, found);
    for (QQuickItem* item : found) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        QJsonObject entry{{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
        for (const QString& property : properties)
            entry.insert(property, toJson(readProperty(item, property)));
        if (titled)
            entry.insert(QStringLiteral("title"), window->title());
        items.append(entry);
    }
}

QByteArray find(QQuickWindow* window, const QString& name, const QStringList& properties)
{
    QJsonArray items;
    describe(window, name, properties, false, items);
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

// The items called `name` in the visible top-level windows other than
// `main`.
QByteArray findElsewhere(QQuickWindow* main, const QString& name, const QStringList& properties)
{
    QJsonArray items;
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(other);
        if (quick && quick != main && quick->isVisible())
            describe(quick, name, properties, true, items);
    }
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

// Calls the method at the end of `path` with `argument` on the object the
// path leads to from the first visible item called `name`.
bool call(QQuickWindow* window, const QString& name, const QString& path, int argument)
{
    QList<QQuickItem*> found;
    collect(window->contentItem(), name, found);
    if (found.isEmpty())
        return false;
    QObject* object = found.first();
    const QStringList steps = path.split(QLatin1Char('.'));
    for (qsizetype i = 0; object && i + 1 < steps.size(); ++i)
        object = qvariant_cast<QObject*>(object->property(steps[i].toUtf8().constData()));
    return object && QMetaObject::invokeMethod(object, steps.last().toUtf8().constData(), Q_ARG(int, argument));
}

} // namespace

int main(int argc, char* argv[])
{
    mervanta::RuntimeFolder::ensureEnvironment();
    if (qEnvironmentVariableIsEmpty("MERVANTA_PROFILE_DIR"))
        qputenv("MERVANTA_PROFILE_DIR", mervanta::ProfileFolder::path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervanta"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Read by assistive technology and worked by the keyboard as the
    // program is.
    mervanta::AccessibleQuickItems::install();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1280
    height: 720
    x: 10
    y: 10
    visible: false
    title: "Mervanta"
    font.family: "Roboto"
}
)");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    new ButtonKeyActivation(window);

    mervanta::QuickWindowManager windowManager(window, [] { return false; });
    mervanta::EngineContext context(&engine, &windowManager);
    context.setContentParent(window->contentItem());
    QObject::connect(&context, &mervanta::EngineContext::contentStarted, window, [window] {
        if (!window->isVisible())
            window->show();
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The test closed its end: the program ends as when its window
            // is closed.
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words =
                QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (words.size() == 2 && words[0] == QLatin1String("go")) {
                context.router()->go(words[1]);
            } else if (words.size() >= 3 && (words[0] == QLatin1String("find") || words[0] == QLatin1String("popout"))) {
                const QByteArray answer = words[0] == QLatin1String("find")
                                              ? find(window, words[2], words.mid(3))
                                              : findElsewhere(window, words[2], words.mid(3));
                std::printf("probe %s %s\n", qPrintable(words[1]), answer.constData());
                std::fflush(stdout);
            } else if (words.size() == 4 && words[0] == QLatin1String("call")) {
                const bool called = call(window, words[1], words[2], words[3].toInt());
                std::printf("%scalled %s\n", called ? "" : "not ", qPrintable(words[2]));
                std::fflush(stdout);
            }
        }
    });

    // Pop-out windows, as the program makes them: engines of their own in
    // this process.
    InProcessMultiWindow popouts(window, [](mervanta::EngineContext& popout, QStringList arguments) {
        auto popoutSteps = std::make_shared<mervanta::DefaultStartupSteps>(popout);
        auto entry = std::make_shared<mervanta::AppEntryPoint>(*popoutSteps);
        mervanta::DetachedTask::start(entry->main(std::move(arguments)));
        return std::shared_ptr<void>(std::make_shared<std::pair<std::shared_ptr<mervanta::DefaultStartupSteps>,
                                                                std::shared_ptr<mervanta::AppEntryPoint>>>(
            popoutSteps, entry));
    });
    mervanta::MultiWindowFacility::install(&popouts);

    mervanta::DefaultStartupSteps steps(context);
    mervanta::AppEntryPoint entryPoint(steps);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    mervanta::DetachedTask::start(entryPoint.main(arguments));
    const int code = app.exec();
    mervanta::MultiWindowFacility::install(nullptr);
    const QList<QQuickItem*> views = window->contentItem()->childItems();
    qDeleteAll(views);
    return code;
}
