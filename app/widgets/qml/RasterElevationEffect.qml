import QtQuick
import Mervanta

// The Material style's elevation effect for the software renderer (see
// RasterStyleEffects): an item layer's effect that draws the item over its
// Material elevation shadows on the processor. Same properties as the
// style's own; the shadows follow the item's shape, so a bar that spans the
// window needs no widening (fullWidth, fullHeight).
Item {
    id: effect

    // The layer's texture, set by the layer.
    property Item source: null
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false

    RasterEffect {
        x: -elevationReach
        y: -elevationReach
        width: effect.width + 2 * elevationReach
        height: effect.height + 2 * elevationReach
        source: effect.source
        filter: RasterEffect.Elevation
        elevation: effect.elevation
    }
}
