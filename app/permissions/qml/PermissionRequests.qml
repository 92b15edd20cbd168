pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// The permission pages of onboarding: one page per missing permission, each
// asking for it on "Next", then the next location of the route. While the
// pages load only the start picture shows, so a user who has granted
// everything sees the picture and then the next page.
OnboardingPage {
    id: page

    required property RoutePage route
    readonly property appTheme darkTheme: AppThemes.darkTheme
    readonly property textStyle textStyle: Theme.h4Medium
    readonly property alias pagerState: pager
    // Each page's icon, title and description by permission name (a JS object).
    readonly property var pageTexts: ({
        microphone: { icon: "mic", title: Tr.permissionRequestMicTitle,
                      description: Tr.permissionRequestMicDescription },
        notifications: { icon: "notifications", title: Tr.permissionRequestNotificationsTitle,
                         description: Tr.permissionRequestNotificationsDescription },
        background: { icon: "battery_saver", title: Tr.permissionRequestBackgroundTitle,
                      description: Tr.permissionRequestBackgroundDescription },
        camera: { icon: "camera", title: Tr.permissionRequestCameraTitle,
                  description: Tr.permissionRequestCameraDescription },
        media: { icon: "photo_library", title: Tr.permissionRequestMediaTitle,
                 description: Tr.permissionRequestMediaDescription },
        bluetooth: { icon: "bluetooth", title: Tr.permissionRequestBluetoothTitle,
                     description: Tr.permissionRequestBluetoothDescription }
    })

    objectName: "permissionRequests"
    showLogo: false
    showBack: !pager.loading
    Material.theme: Material.Dark
    Material.primary: darkTheme.primary
    Material.accent: darkTheme.primary

    Component.onCompleted: pager.start()

    PermissionRequestsState {
        id: pager
        route: page.route
        onActionFailed: page.showMessage(Tr.permissionRequestActionFailed)
        onWarningRequested: (missing, backgroundMissing) => warning.show(missing, backgroundMissing)
    }

    Item {
        id: content
        anchors.fill: parent
        visible: !pager.loading

        Label {
            objectName: "permissionsTitle"
            x: 56
            y: 8
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: Tr.permissionRequestTitle
            textFormat: Text.PlainText
            color: page.darkTheme.onPrimary
            font.family: page.textStyle ? page.textStyle.renderFamily : font.family
            font.weight: page.textStyle ? page.textStyle.renderWeight : Font.Medium
            font.pixelSize: 22
        }

        ColumnLayout {
            anchors.top: parent.top
            anchors.topMargin: 64
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: nextButton.top
            anchors.bottomMargin: 16
            spacing: 0

            PermissionRequestReason {
                Layout.fillWidth: true
                dark: true
            }
            Item {
                implicitHeight: 24
            }
            Row {
                objectName: "pageIndicator"
                Layout.alignment: Qt.AlignHCenter

                Repeater {
                    model: pager.pages.length
                    delegate: Rectangle {
                        required property int index
                        readonly property bool current: index === pager.currentIndex
                        objectName: "indicatorBar_" + index
                        width: current ? 20 : 8
                        height: 8
                        radius: 4
                        color: current ? page.darkTheme.primary : Qt.rgba(1, 1, 1, 0.4)
                        Behavior on width {
                            NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                        }
                        Behavior on color {
                            ColorAnimation { duration: 300; easing.type: Easing.InOutQuad }
                        }
                    }
                }
                // Each bar has 4 pixels of margin on either side.
                spacing: 8
                leftPadding: 4
                rightPadding: 4
            }
            Item {
                id: pagesFrame
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                Row {
                    id: strip
                    objectName: "pagesStrip"
                    height: pagesFrame.height
                    x: -pager.currentIndex * pagesFrame.width
                    Behavior on x {
                        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
                    }

                    Repeater {
                        model: pager.pages
                        delegate: Flickable {
                            id: onePage
                            required property string modelData
                            required property int index
                            objectName: "permissionPage_" + modelData
                            width: pagesFrame.width
                            height: pagesFrame.height
                            contentHeight: Math.max(height, pageColumn.implicitHeight)
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true

                            ColumnLayout {
                                id: pageColumn
                                x: 32
                                width: onePage.width - 64
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 0

                                WidgetIcon {
                                    Layout.alignment: Qt.AlignHCenter
                                    name: page.pageTexts[onePage.modelData].icon
                                    size: 64
                                    color: "white"
                                }
                                Item {
                                    implicitHeight: 24
                                }
                                Label {
                                    objectName: "pageTitle"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: page.pageTexts[onePage.modelData].title
                                    textFormat: Text.PlainText
                                    color: "white"
                                    font.family: page.textStyle ? page.textStyle.renderFamily : font.family
                                    font.weight: page.textStyle ? page.textStyle.renderWeight : Font.Medium
                                    font.pixelSize: 22
                                }
                                Item {
                                    implicitHeight: 12
                                }
                                Label {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    wrapMode: Text.Wrap
                                    text: page.pageTexts[onePage.modelData].description
                                    textFormat: Text.PlainText
                                    color: Qt.rgba(1, 1, 1, 192 / 255)
                                    font.family: page.textStyle ? page.textStyle.renderFamily : font.family
                                    font.weight: Font.Normal
                                    font.pixelSize: 15
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            id: nextButton
            objectName: "permissionNext"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.bottomMargin: 20
            height: 48
            enabled: !pager.busy
            text: Tr.permissionRequestNext
            onClicked: pager.next()
            background: Rectangle {
                radius: 4
                color: nextButton.enabled ? page.darkTheme.primary : "#424242"
            }
            contentItem: Label {
                text: nextButton.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: nextButton.enabled ? page.darkTheme.onPrimary : "#BDBDBD"
            }
        }
    }

    PermissionRequestWarning {
        id: warning
        blurSource: page
        onAnswered: result => pager.warningClosed(result)
    }
}
