import QtQuick
import Mervanta

// A Gaussian blur of `source`, filling this item: standard deviation
// `deviation` pixels, the kernel reaching `radius` pixels either side (three
// deviations unless set). The source item itself stays drawn where it is;
// only a copy of it (`sourceRect` of it, when set) is blurred, and only while
// this item is visible. Two passes of a shader compiled with the program, or
// under the software renderer the same blur on the processor. A wide blur
// runs on a copy at half or a quarter of the size, which its softness hides.
Item {
    id: effect

    property Item source: null
    property real deviation: 3
    property real radius: Math.ceil(deviation * 3)
    // The part of the source to blur, in the source's coordinates; all of it
    // when empty.
    property rect sourceRect
    // Follows changes of the source; otherwise the copy taken when shown.
    property bool live: true
    // The copy's scale-down: 1, 2 or 4 (for deviations of 6 and 16 pixels on).
    readonly property int downscale: deviation >= 16 ? 4 : (deviation >= 6 ? 2 : 1)
    readonly property bool raster: GraphicsInfo.api === GraphicsInfo.Software

    ShaderEffectSource {
        id: input
        sourceItem: effect.visible ? effect.source : null
        sourceRect: effect.sourceRect
        live: effect.live
        hideSource: false
        textureSize.width: Math.max(1, Math.ceil(effect.width / effect.downscale))
        textureSize.height: Math.max(1, Math.ceil(effect.height / effect.downscale))
        smooth: true
        visible: false
    }

    ShaderEffect {
        id: horizontal

        readonly property Item source: input
        readonly property vector2d texelStep: Qt.vector2d(1 / width, 0)
        readonly property real deviation: effect.deviation / effect.downscale
        readonly property real reach: effect.radius / effect.downscale

        width: input.textureSize.width
        height: input.textureSize.height
        visible: false
        fragmentShader: "qrc:/Mervanta/shaders/gaussian_pass.frag.qsb"
    }

    ShaderEffectSource {
        id: horizontalResult
        sourceItem: effect.visible && !effect.raster ? horizontal : null
        hideSource: true
        smooth: true
        visible: false
    }

    ShaderEffect {
        readonly property Item source: horizontalResult
        readonly property vector2d texelStep: Qt.vector2d(0, 1 / horizontal.height)
        readonly property real deviation: horizontal.deviation
        readonly property real reach: horizontal.reach

        anchors.fill: parent
        visible: !effect.raster
        fragmentShader: "qrc:/Mervanta/shaders/gaussian_pass.frag.qsb"
    }

    RasterEffect {
        anchors.fill: parent
        visible: effect.raster
        source: effect.raster ? input : null
        filter: RasterEffect.GaussianBlur
        deviation: horizontal.deviation
        reach: horizontal.reach
    }
}
