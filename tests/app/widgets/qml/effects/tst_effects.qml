import QtQuick
import QtTest
import QtQuick.Controls.Material as Material
import Mervanta
import "../../../../support/qml/view_warnings.js" as ViewWarnings

// The views' own effects: the Gaussian blur, the tinted icons, the round mask
// and the style's elevation draw what they stand for, with the shaders built
// into the program or, under the software renderer, on the processor.
Item {
    id: root
    width: 800
    height: 400

    Component {
        id: edgeBlurComponent
        Rectangle {
            id: stage
            property alias blur: blur
            property alias scene: scene
            width: 640
            height: 120
            color: "white"
            // Black on the left half, white on the right.
            Item {
                id: scene
                width: 300
                height: 100
                Rectangle { width: 150; height: 100; color: "black" }
            }
            BlurEffect {
                id: blur
                x: 320
                width: 300
                height: 100
                source: scene
            }
        }
    }

    Component {
        id: iconComponent
        Rectangle {
            width: 48
            height: 48
            color: "white"
            WidgetIcon {
                name: "close"
                size: 48
                color: "#ff0000"
            }
        }
    }

    Component {
        id: maskComponent
        Rectangle {
            width: 60
            height: 60
            color: "white"
            Rectangle {
                width: 60
                height: 60
                color: "blue"
                layer.enabled: true
                layer.effect: RoundMaskEffect {}
            }
        }
    }

    Component {
        id: elevationComponent
        Rectangle {
            width: 200
            height: 140
            color: "#808080"
            Material.Pane {
                x: 50
                y: 40
                width: 100
                height: 50
                Material.Material.elevation: 6
                Material.Material.background: "white"
            }
        }
    }

    TestCase {
        name: "Effects"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        function greyAt(image, x, y) {
            const c = image.pixel(x, y)
            return (c.r + c.g + c.b) / 3
        }

        // The grey at the boundary between the pixels x - 1 and x.
        function greyBetween(image, x, y) {
            return (greyAt(image, x - 1, y) + greyAt(image, x, y)) / 2
        }

        // Across a black-to-white edge the blur follows the normal
        // distribution (a sixth of the way up one deviation before the edge,
        // half at it, five sixths one after) and leaves the far sides as they
        // are; a wide blur, drawn from a smaller copy, the same. The source
        // stays drawn beside it.
        function test_blurSpreadsAnEdge_data() {
            return [
                { tag: "narrow", deviation: 2 },
                { tag: "half-size copy", deviation: 8 },
                { tag: "quarter-size copy", deviation: 20 },
            ]
        }

        function test_blurSpreadsAnEdge(data) {
            const stage = createTemporaryObject(edgeBlurComponent, root, {})
            stage.blur.deviation = data.deviation
            waitForRendering(stage)
            const image = grabImage(stage)
            const edge = 320 + 150
            const y = 50
            fuzzyCompare(greyAt(image, 320 + 2, y), 0, 0.03)
            fuzzyCompare(greyAt(image, 320 + 297, y), 1, 0.03)
            fuzzyCompare(greyBetween(image, edge, y), 0.5, 0.06)
            fuzzyCompare(greyBetween(image, edge - data.deviation, y), 0.16, 0.06)
            fuzzyCompare(greyBetween(image, edge + data.deviation, y), 0.84, 0.06)
            // The source itself, untouched.
            compare(greyAt(image, 149, y), 0)
            compare(greyAt(image, 151, y), 1)
        }

        // A tinted icon draws in its colour only: red over white keeps full
        // red in every pixel, with some pixels fully red.
        function test_tintedIconDrawsInItsColour() {
            const holder = createTemporaryObject(iconComponent, root, {})
            tryCompare(holder.children[0].children[0], "status", Image.Ready)
            waitForRendering(holder)
            const image = grabImage(holder)
            let inked = 0
            for (let y = 0; y < 48; ++y) {
                for (let x = 0; x < 48; ++x) {
                    const c = image.pixel(x, y)
                    verify(c.r > 0.98 && Math.abs(c.g - c.b) < 0.02, x + "," + y + ": " + c)
                    if (c.g < 0.1)
                        ++inked
                }
            }
            verify(inked > 20, inked)
        }

        // The style's elevation: the raised pane drawn whole, over a
        // shadow that falls below it (the light comes from above).
        function test_elevationDrawsThePaneOverItsShadow() {
            const stage = createTemporaryObject(elevationComponent, root, {})
            waitForRendering(stage)
            const image = grabImage(stage)
            for (const p of [[52, 42], [100, 65], [147, 87]])
                compare(String(image.pixel(p[0], p[1])), "#ffffff", p)
            const grey = greyAt(image, 10, 10)
            verify(greyAt(image, 100, 93) < grey - 0.05, greyAt(image, 100, 93) + " " + grey)
            verify(greyAt(image, 100, 93) < greyAt(image, 100, 37), greyAt(image, 100, 37))
        }

        // The round mask: the centre and the middle of each side covered,
        // the corners not.
        function test_roundMaskCutsTheCorners() {
            const holder = createTemporaryObject(maskComponent, root, {})
            waitForRendering(holder)
            const image = grabImage(holder)
            for (const p of [[30, 30], [30, 2], [2, 30], [57, 30], [30, 57]])
                compare(String(image.pixel(p[0], p[1])), "#0000ff", p)
            for (const p of [[1, 1], [58, 1], [1, 58], [58, 58], [7, 7]])
                compare(String(image.pixel(p[0], p[1])), "#ffffff", p)
        }
    }
}
