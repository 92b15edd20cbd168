#pragma once

#include <QQmlAbstractUrlInterceptor>

class QQmlEngine;

namespace mervanta {

// Qt Quick Controls' Material style draws its elevated controls (menus,
// dialogs, pop-ups, raised buttons, switch handles, bars) through an item
// layer whose effect is a shader, which Qt Quick's software renderer cannot
// run: there the control's whole background vanished. Under the software
// renderer the engine loads the style's elevation effect in its software
// form (RasterElevationEffect.qml) instead.
class RasterStyleEffects : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType type) override;

    // Gives `engine` the software forms when Qt Quick draws in software;
    // call before the engine loads a view.
    static void install(QQmlEngine& engine);
};

} // namespace mervanta
