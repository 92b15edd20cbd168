/*
 * Checks how device nodes under a folder decide the microphone and camera permissions, and how
 * permission and status names convert. Each table row fills a temporary folder with ordinary
 * files, which can be opened, and dangling links, which cannot, then reads both statuses from a
 * service built on that folder. A device is granted if a matching node opens, permanently denied
 * if matching nodes exist but none opens, and denied if there is none.
 */
#include "app/permissions/engine/linux_device_permissions.h"

#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;

// The permission service of this platform reads the device nodes under a
// folder; the tests give it folders of their own.
class LinuxDevicePermissionsTest : public QObject {
    Q_OBJECT

    static void touch(const QString& path)
    {
        // Opening for writing creates the empty file, but not its parent folder. A failed QVERIFY
        // marks the test as failed and returns from this helper only, so the caller runs on.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void devicesDecideMicrophoneAndCamera_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("danglingLinks");
        QTest::addColumn<DevicePermissionStatus>("microphone");
        QTest::addColumn<DevicePermissionStatus>("camera");

        const auto denied = DevicePermissionStatus::denied;
        const auto granted = DevicePermissionStatus::granted;
        const auto permanentlyDenied = DevicePermissionStatus::permanentlyDenied;
        QTest::newRow("no devices") << QStringList{} << QStringList{} << denied << denied;
        QTest::newRow("capture and video devices")
            << QStringList{"snd/pcmC0D0c", "video0"} << QStringList{} << granted << granted;
        // Playback, control and media nodes are no microphone or camera.
        QTest::newRow("playback only") << QStringList{"snd/pcmC0D0p", "snd/controlC0", "media0", "videoX"}
                                       << QStringList{} << denied << denied;
        // A node that cannot be opened: no request can change that.
        QTest::newRow("nodes that cannot be opened")
            << QStringList{} << QStringList{"snd/pcmC1D0c", "video2"} << permanentlyDenied << permanentlyDenied;
        // One node that opens is enough: video0 is a dead link, yet video1 makes the camera
        // granted. No snd node exists, so the microphone is plain denied, not permanently.
        QTest::newRow("one of two can be opened")
            << QStringList{"video1"} << QStringList{"video0"} << denied << granted;
    }
    void devicesDecideMicrophoneAndCamera()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, danglingLinks);
        QFETCH(DevicePermissionStatus, microphone);
        QFETCH(DevicePermissionStatus, camera);

        QTemporaryDir root;
        // Has to come before the files and links, since creating those does not create the snd
        // folder they go into.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("snd")));
        for (const QString& file : files)
            touch(root.filePath(file));
        // The target is never created, so the link shows up in the folder while opening it fails,
        // even for a user whom file modes would not stop.
        for (const QString& link : danglingLinks)
            QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), root.filePath(link)));

        LinuxDevicePermissions permissions(root.path());
        QCOMPARE(test::awaitTask(permissions.status(DevicePermission::microphone)), microphone);
        QCOMPARE(test::awaitTask(permissions.status(DevicePermission::camera)), camera);
    }

    // Nothing else needs a permission here; there is nothing to ask and no
    // settings page of the application to open.
    void otherPermissionsAreGrantedAndNothingOpens()
    {
        QTemporaryDir root;
        LinuxDevicePermissions permissions(root.path());
        for (DevicePermission permission : {DevicePermission::notifications, DevicePermission::storage,
                                            DevicePermission::photos, DevicePermission::videos,
                                            DevicePermission::bluetoothConnect})
            QCOMPARE(permissions.statusNow(permission), DevicePermissionStatus::granted);
        // Asking creates no node, so over the empty folder the microphone stays denied.
        test::awaitTask(permissions.request({DevicePermission::microphone, DevicePermission::camera}));
        QCOMPARE(permissions.statusNow(DevicePermission::microphone), DevicePermissionStatus::denied);
        QVERIFY(!test::awaitTask(permissions.openAppSettings()));
    }

    void namesRoundTrip()
    {
        for (const char* name : {"microphone", "notifications", "camera", "storage", "photos", "videos",
                                 "bluetoothConnect"}) {
            const auto permission = permissionFromName(QLatin1String(name));
            QVERIFY(permission);
            QCOMPARE(permissionName(*permission), QLatin1String(name));
        }
        // An unknown name gives an empty result on its own and is skipped in a list, with the
        // others kept in order.
        QVERIFY(!permissionFromName(QStringLiteral("location")));
        QCOMPARE(permissionsFromNames({"camera", "location", "photos"}),
                 (QList<DevicePermission>{DevicePermission::camera, DevicePermission::photos}));
        QCOMPARE(statusFromName(QStringLiteral("permanentlyDenied")), DevicePermissionStatus::permanentlyDenied);
        // Restricted does not count as missing, unlike permanently denied.
        QVERIFY(isMissing(DevicePermissionStatus::permanentlyDenied));
        QVERIFY(!isMissing(DevicePermissionStatus::restricted));
    }
};

MERVANTA_TEST_MAIN(LinuxDevicePermissionsTest)
#include "tst_linux_device_permissions.moc"
