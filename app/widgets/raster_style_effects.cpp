/*
 * Swaps the Material style's elevation effect for a replacement QML file as the engine resolves
 * URLs, and passes other URLs through unchanged.
 */
#include "app/widgets/raster_style_effects.h"

#include "app/platform/scene_graph_choice.h"

#include <QQmlEngine>

namespace mervanta {

QUrl RasterStyleEffects::intercept(const QUrl& url, DataType type)
{
    if (type == QmlFile && url.path().endsWith(QLatin1String("/QtQuick/Controls/Material/impl/ElevationEffect.qml")))
        return QUrl(QStringLiteral("qrc:/Mervanta/widgets/qml/RasterElevationEffect.qml"));
    return url;
}

void RasterStyleEffects::install(QQmlEngine& engine)
{
    if (!SceneGraphChoice::softwareRenderer())
        return;
    // Static because the engine keeps only a pointer to it; the check below makes a repeated
    // install harmless.
    static RasterStyleEffects interceptor;
    if (!engine.urlInterceptors().contains(&interceptor))
        engine.addUrlInterceptor(&interceptor);
}

} // namespace mervanta
