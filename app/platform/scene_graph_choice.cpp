/*
 * Decides between Qt Quick's default renderer and its software one. current() gathers the facts
 * from the platform name, the environment and, on X, the server's extension list; choose() is a
 * pure function of them, so it can be exercised without a display. apply() joins the two and
 * changes Qt Quick only when software is chosen.
 */
#include "app/platform/scene_graph_choice.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#if defined(Q_OS_LINUX) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define MERVANTA_SCENE_GRAPH_XCB 1
#endif

#include <cstdlib>
#include <cstring>

namespace mervanta {

namespace {

#ifdef MERVANTA_SCENE_GRAPH_XCB
bool hasExtension(xcb_connection_t* connection, const char* name)
{
    const xcb_query_extension_cookie_t cookie
        = xcb_query_extension(connection, uint16_t(std::strlen(name)), name);
    // Waits for the server's answer; the reply is malloc'ed and belongs to the caller, and free()
    // accepts a null one.
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    free(reply);
    return present;
}

// DRI3 or DRI2 is how an X client renders on the GPU itself; without them
// OpenGL falls back to the processor.
bool xDirectRendering()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without a connection nothing can be asked, so direct rendering is assumed and the default
    // renderer stays.
    if (!connection)
        return true;
    return hasExtension(connection, "DRI3") || hasExtension(connection, "DRI2");
}
#endif

} // namespace

SceneGraphChoice::Renderer SceneGraphChoice::choose(const Display& display)
{
    // Tested first, so an explicit choice wins even on the offscreen platform.
    if (display.userChoice)
        return Renderer::Default;
    if (display.platform == QLatin1String("offscreen"))
        return Renderer::Software;
    // The two OpenGL facts count on X only: "wayland" with softwareOpenGl set still gets the
    // default.
    if (display.platform == QLatin1String("xcb") && (!display.directRendering || display.softwareOpenGl))
        return Renderer::Software;
    return Renderer::Default;
}

SceneGraphChoice::Display SceneGraphChoice::current()
{
    Display display;
    display.platform = QGuiApplication::platformName();
    const QByteArray softwareGl = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    // "1" asks for software OpenGL; unset, empty, "0" and "false" do not.
    display.softwareOpenGl = !softwareGl.isEmpty() && softwareGl != "0" && softwareGl != "false";
    display.userChoice = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
#ifdef MERVANTA_SCENE_GRAPH_XCB
    // The server is asked only when the answer can change the choice.
    if (display.platform == QLatin1String("xcb") && !display.userChoice)
        display.directRendering = xDirectRendering();
#endif
    return display;
}

bool SceneGraphChoice::apply()
{
    if (choose(current()) != Renderer::Software)
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

bool SceneGraphChoice::softwareRenderer()
{
    // The software renderer is a back end of its own: graphicsApi() names
    // the hardware interface the other back end would use.
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software")
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
}

} // namespace mervanta
