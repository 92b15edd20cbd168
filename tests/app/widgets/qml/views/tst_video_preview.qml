import QtQuick
import QtMultimedia
import QtTest
import Mervanta
import "../../../../support/qml/view_warnings.js" as ViewWarnings

// A VideoOutput with a SoftwareVideoPreview over it, wired as the camera
// views wire them, in this window drawn in software: a frame given to the
// sink shows where VideoOutput lays it out, with bars or cut off as its
// fill mode says, and nothing of it outside the output.
Rectangle {
    id: root
    width: 600
    height: 600
    color: "blue"

    Component {
        id: outputComponent
        VideoOutput {
            id: output
            x: 100
            y: 100
            width: 400
            height: 400
            SoftwareVideoPreview {
                anchors.fill: parent
                videoSink: output.videoSink
                contentRect: output.contentRect
            }
        }
    }

    TestCase {
        name: "SoftwareVideoPreview"
        when: windowShown

        function init() {
            failOnWarning(ViewWarnings.anyViewWarning)
        }

        // A 200 x 100 frame, its outer quarters lime and its middle half
        // red; the points are the output's, [x, y, colour].
        function test_theFrameShowsAsTheFillModeLaysItOut_data() {
            return [
                { tag: "fit: the whole frame, bars above and below", fillMode: VideoOutput.PreserveAspectFit,
                  content: Qt.rect(0, 100, 400, 200),
                  points: [[200, 200, "red"], [20, 200, "lime"], [380, 200, "lime"], [200, 50, "blue"],
                           [200, 350, "blue"]] },
                { tag: "crop: the frame's middle, cut at the output's sides", fillMode: VideoOutput.PreserveAspectCrop,
                  content: Qt.rect(-200, 0, 800, 400),
                  points: [[200, 200, "red"], [5, 200, "red"], [395, 200, "red"], [200, 5, "red"], [200, 395, "red"],
                           [-20, 200, "blue"], [420, 200, "blue"]] },
            ]
        }
        function test_theFrameShowsAsTheFillModeLaysItOut(data) {
            const output = createTemporaryObject(outputComponent, root, { fillMode: data.fillMode })
            verify(output !== null)
            verify(widgetsHost.showFrame(output.videoSink, 200, 100, "lime", "red"))
            tryCompare(output, "contentRect", data.content)
            tryVerify(() => Qt.colorEqual(grabImage(root).pixel(output.x + 200, output.y + 200), "red"), 5000,
                      "the frame is drawn")
            const image = grabImage(root)
            for (const [x, y, colour] of data.points) {
                const seen = image.pixel(output.x + x, output.y + y)
                verify(Qt.colorEqual(seen, colour), `${x},${y}: ${seen}, not ${colour}`)
            }
        }
    }
}
