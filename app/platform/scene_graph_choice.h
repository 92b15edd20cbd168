#pragma once

#include <QString>

namespace mervanta {

// How Qt Quick draws the windows, chosen once before the first window is
// made. Where the only OpenGL the display can offer is a rasterizer on the
// processor (an X server without direct rendering, such as a virtual frame
// buffer or a remote display, or software OpenGL asked for), Qt Quick's own
// software renderer draws the same views with a fraction of the memory and
// without compiling shaders at start: the OpenGL path would load a shader
// compiler (some 50 MiB resident) to draw into main memory anyway. The views'
// effects have a software form for it (RasterEffect).
class SceneGraphChoice {
public:
    enum class Renderer { Default, Software };

    // What the choice depends on.
    struct Display {
        QString platform;            // the Qt platform plug-in: "xcb", "wayland", "windows", ...
        bool directRendering = true; // the display offers a GPU to this process (X: DRI3 or DRI2)
        bool softwareOpenGl = false; // LIBGL_ALWAYS_SOFTWARE asks for software OpenGL
        bool userChoice = false;     // QT_QUICK_BACKEND or QSG_RHI_BACKEND names a renderer
    };

    static Renderer choose(const Display& display);
    // The running application's display (needs the application object).
    static Display current();
    // Applies choose(current()) to Qt Quick; call after the application
    // object and before the first Qt Quick window. True when the software
    // renderer was chosen.
    static bool apply();
    // Whether Qt Quick draws with its software renderer, as chosen here or
    // asked for in the environment.
    static bool softwareRenderer();
};

} // namespace mervanta
