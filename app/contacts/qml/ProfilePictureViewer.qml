import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Mervanta
import Mervanta.Contacts

// A profile picture shown large: the user's own (deleted, chosen from a
// file or taken with the camera), a group's (chosen or taken) or a
// contact's (view only); portrait or landscape by the page's shape.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property bool portrait: body.height >= body.width
    readonly property ProfilePictureViewerState viewerState: viewer

    objectName: "profilePictureViewer"
    title: Tr.profilePicture
    showBack: true


    ProfilePictureViewerState {
        id: viewer
        route: page.route
        Component.onCompleted: start()
        onFileDialogRequested: fileDialog.open()
        onFileChosen: file => {
            if (cropper.cropState.loadFile(file)) {
                cropper.cameraStyle = false
                cropper.open()
            }
        }
    }

    ContactByUidState {
        id: partner
        uid: viewer.ownPicture ? "" : viewer.uid
    }

    Item {
        id: body
        anchors.fill: parent

        Grid {
            anchors.centerIn: parent
            columns: page.portrait || !viewer.canEdit ? 1 : 2
            spacing: 24
            horizontalItemAlignment: Grid.AlignHCenter
            verticalItemAlignment: Grid.AlignVCenter

            Column {
                spacing: 16
                Label {
                    objectName: "pictureName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: viewer.name
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 22
                    color: Theme.onSurface
                }
                Rectangle {
                    objectName: "pictureBox"
                    readonly property real side: page.portrait ? 300 : 190
                    width: side
                    height: side
                    radius: 16
                    color: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface

                    BusyIndicator {
                        anchors.centerIn: parent
                        width: page.portrait ? 120 : 80
                        height: width
                        visible: viewer.busy
                        running: visible
                    }
                    UserAvatar {
                        anchors.centerIn: parent
                        visible: !viewer.busy && viewer.ownPicture
                        radius: page.portrait ? 120 : 80
                    }
                    ContactAvatarView {
                        anchors.centerIn: parent
                        visible: !viewer.busy && !viewer.ownPicture && partner.loaded
                        radius: page.portrait ? 120 : 80
                        name: partner.display
                        isGroup: partner.isGroup
                        image: partner.picture
                    }
                }
            }

            Column {
                visible: viewer.canEdit
                width: page.portrait ? 300 : 260
                spacing: 4

                ProfileImageEntry {
                    objectName: "deletePictureRow"
                    width: parent.width
                    visible: viewer.ownPicture
                    title: Tr.deleteProfilePicture
                    widgetIcon: "delete"
                    showChevron: true
                    disabled: viewer.busy
                    onTapped: viewer.deletePicture()
                }
                ProfileImageEntry {
                    objectName: "selectImageRow"
                    width: parent.width
                    title: Tr.selectImage
                    widgetIcon: "edit"
                    showChevron: true
                    disabled: viewer.busy
                    onTapped: viewer.selectImage()
                }
                ProfileImageEntry {
                    objectName: "takePictureRow"
                    width: parent.width
                    title: Tr.takePicture
                    widgetIcon: "camera"
                    showChevron: true
                    disabled: viewer.busy
                    onTapped: {
                        viewer.takePictureChosen()
                        camera.open()
                    }
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"]
        onAccepted: viewer.fileChosen(selectedFile)
    }

    SquareCropDialog {
        id: cropper
        onAccepted: crop => viewer.uploadCrop(crop)
    }

    ProfilePicturePicker {
        id: camera
        onCaptured: bytes => {
            if (cropper.cropState.loadBytes(bytes)) {
                cropper.cameraStyle = true
                cropper.open()
            } else {
                viewer.noImageCaptured()
            }
        }
    }
}
