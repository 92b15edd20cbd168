import QtQuick
import Mervanta

// An item layer's effect that cuts the item round: the largest circle
// (ellipse for a non-square item) that fits it, with a one-pixel edge
// smoothed. A shader, or under the software renderer the same on the
// processor.
Item {
    id: mask

    // The layer's texture, set by the layer.
    property Item source: null
    readonly property bool raster: GraphicsInfo.api === GraphicsInfo.Software

    ShaderEffect {
        readonly property Item source: mask.source
        readonly property real diameter: mask.width

        anchors.fill: parent
        visible: !mask.raster
        fragmentShader: "qrc:/Mervanta/shaders/round_mask.frag.qsb"
    }

    RasterEffect {
        anchors.fill: parent
        visible: mask.raster
        source: mask.raster ? mask.source : null
        filter: RasterEffect.RoundMask
    }
}
