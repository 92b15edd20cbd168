/*
 * Checks how the secure keyboard panel takes room from the content above it and how it moves in
 * and out. The height and layout are tested first as plain arithmetic on the window's shortest
 * side, its insets and a progress from 0 to 1. A host state is then driven by hand-made tuples,
 * where a changed tuple rebuilds it and the visible flag turns its slide. The last case leaves the
 * tuples out and lets the shared controller drive the host through attach, show and hide.
 */
#include "app/input/states/secure_keyboard_controller.h"
#include "app/input/states/secure_keyboard_host_state.h"
#include "app/input/states/secure_keyboard_metrics.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

class TestSecureKeyboardHost : public QObject {
    Q_OBJECT

private slots:
    void panelHeightFollowsTheShortestSide()
    {
        // 751 units, the 44 pixel top bar and the bottom safe area.
        QCOMPARE(SecureKeyboardMetrics::heightFor(1080, 0), 795.0);
        // Half the shortest side halves the 751 units to 375.5, while the bar and the safe area
        // are added unscaled, giving 429.5.
        QCOMPARE(SecureKeyboardMetrics::heightFor(540, 10), 375.5 + 44 + 10);
        const double unit = SecureKeyboardMetrics::unit(1080);
        // The paddings and the five rows, times the unit, have to come to the same 751, so a row
        // constant changed without the total shows up here. QCOMPARE compares doubles fuzzily,
        // which absorbs the rounding of the longer sum.
        QCOMPARE(44 + (5.75 + 15.75 + SecureKeyboardMetrics::firstRowUnits + 4 * SecureKeyboardMetrics::rowUnits) * unit,
                 SecureKeyboardMetrics::heightFor(1080, 0));
    }

    // Qt Test calls this before the function of the same name without the suffix and then runs
    // that function once for each row.
    void contentMakesRoomForTheVisiblePanel_data()
    {
        QTest::addColumn<double>("bottomInset");
        QTest::addColumn<double>("safeArea");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("contentInset");
        QTest::addColumn<double>("contentSafeArea");
        QTest::addColumn<double>("panelBottom");
        // Panel 795 high on a window whose shortest side is 1080.
        QTest::newRow("hidden: the window's own insets") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << -795.0;
        // The view inset already covers 30 of the 50, so 20 of safe area remain for the content.
        // The hidden panel is 795 + 50 high and sits that far below the edge, at -845.
        QTest::newRow("hidden, safe area minus view inset") << 30.0 << 50.0 << 0.0 << 30.0 << 20.0 << -845.0;
        QTest::newRow("hidden, view inset above safe area") << 60.0 << 50.0 << 0.0 << 60.0 << 0.0 << -845.0;
        QTest::newRow("halfway") << 0.0 << 0.0 << 0.5 << 397.5 << 0.0 << -397.5;
        // The content gets the larger of its own inset and the visible part of the panel, not
        // their sum: 500 against 397.5.
        QTest::newRow("halfway, larger own inset") << 500.0 << 0.0 << 0.5 << 500.0 << 0.0 << -397.5;
        // The full panel height includes the safe area, 795 + 20 = 815, so nothing of it is left
        // for the content to keep clear.
        QTest::newRow("shown") << 0.0 << 20.0 << 1.0 << 815.0 << 0.0 << 0.0;
    }
    void contentMakesRoomForTheVisiblePanel()
    {
        // QFETCH looks the column up by name and type, so both must match the addColumn calls
        // above.
        QFETCH(double, bottomInset);
        QFETCH(double, safeArea);
        QFETCH(double, progress);
        QFETCH(double, contentInset);
        QFETCH(double, contentSafeArea);
        QFETCH(double, panelBottom);
        const auto layout = SecureKeyboardHostLayout::compute(1080, bottomInset, safeArea, progress);
        QCOMPARE(layout.contentBottomInset, contentInset);
        QCOMPARE(layout.contentSafeAreaBottom, contentSafeArea);
        QCOMPARE(layout.panelBottom, panelBottom);
    }

    void hiddenControllerKeepsThePanelOut()
    {
        SecureKeyboardHostState host;
        host.setShortestSide(1080);
        QVERIFY(!host.panelBuilt());
        QCOMPARE(host.progress(), 0.0);
        QCOMPARE(host.contentBottomInset(), 0.0);
        // A new language or attachment rebuilds the host; hidden, the slide
        // stays at 0.
        SecureKeyboardHostTuple tuple;
        tuple.selectedLanguage = QStringLiteral("de");
        host.follow(tuple);
        QCOMPARE(host.rebuilds(), 1);
        tuple.attachCount = 1;
        host.follow(tuple);
        QCOMPARE(host.rebuilds(), 2);
        // The panel key follows the attach count, not the number of rebuilds, which is already 2.
        QCOMPARE(host.panelKey(), 1);
        QVERIFY(!host.panelBuilt());
        QCOMPARE(host.slide().state(), QAbstractAnimation::Stopped);
        // An unchanged tuple neither rebuilds nor touches the slide.
        QSignalSpy shown(&host, &SecureKeyboardHostState::shownChanged);
        host.follow(tuple);
        QCOMPARE(host.rebuilds(), 2);
        // The spy was created after the two rebuilds, so the zero speaks for the repeated tuple
        // alone.
        QCOMPARE(shown.count(), 0);
    }

    void panelSlidesInAndOut()
    {
        SecureKeyboardHostState host;
        host.setShortestSide(1080);
        QSignalSpy slidIn(&host, &SecureKeyboardHostState::slidIn);
        SecureKeyboardHostTuple tuple;
        tuple.visible = true;
        tuple.attachCount = 1;
        host.follow(tuple);
        QCOMPARE(host.slide().state(), QAbstractAnimation::Running);
        QVERIFY(host.panelBuilt());
        QVERIFY(host.panelTouchable());
        // The slide is moved by hand instead of waiting for the event loop. It lasts 150 ms, so 75
        // is halfway, and OutCubic gives 1 - 0.5³ = 0.875 there.
        host.slide().setCurrentTime(75);
        // Eased out while sliding in.
        QCOMPARE(host.progress(), QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5));
        host.slide().setCurrentTime(150);
        QCOMPARE(host.slide().state(), QAbstractAnimation::Stopped);
        QCOMPARE(host.progress(), 1.0);
        QCOMPARE(host.contentBottomInset(), 795.0);
        QCOMPARE(host.panelBottom(), 0.0);
        QCOMPARE(slidIn.count(), 1);

        // Sliding out: the panel stays built but takes no touches, then goes.
        tuple.visible = false;
        host.follow(tuple);
        QVERIFY(host.panelBuilt());
        QVERIFY(!host.panelTouchable());
        host.slide().setCurrentTime(75);
        // Same time, other curve: on the way out, halfway means 0.5³ = 0.125, not 0.875.
        QCOMPARE(host.progress(), QEasingCurve(QEasingCurve::InCubic).valueForProgress(0.5));
        // Turning around mid-way goes on from where the slide stands.
        tuple.visible = true;
        host.follow(tuple);
        QCOMPARE(host.slide().direction(), QAbstractAnimation::Forward);
        QCOMPARE(host.slide().currentTime(), 75);
        tuple.visible = false;
        host.follow(tuple);
        // Running backward, the slide ends at time 0, and that end is what removes the panel.
        host.slide().setCurrentTime(0);
        QCOMPARE(host.slide().state(), QAbstractAnimation::Stopped);
        QVERIFY(!host.panelBuilt());
        // Still 1, because the second slide in was turned around at 75 and did not reach its end.
        QCOMPARE(slidIn.count(), 1);
    }

    // A field attached to the keyboard controller and shown: the host
    // slides the panel in; hidden, it slides it out.
    void followsTheController()
    {
        class Field : public SecureKeyboardClient {
        public:
            void updateEditingValue(const SecureKeyboardEditingValue&) override {}
            void performAction(SecureKeyboardInputConfiguration::InputAction) override {}
        } field;
        auto& controller = SecureKeyboardController::instance();
        SecureKeyboardHostState host;
        host.setShortestSide(1080);
        // Counted from a baseline, so the check rests on the one rebuild that attaching adds.
        const int before = host.rebuilds();
        controller.attach(&field, SecureKeyboardInputConfiguration{});
        // QTRY_COMPARE keeps the event loop running until the value fits or its timeout ends, so
        // the change may arrive later than the call.
        QTRY_COMPARE(host.rebuilds(), before + 1);
        QVERIFY(!host.panelBuilt());
        QCOMPARE(host.panelKey(), controller.attachCount());
        controller.show();
        QTRY_VERIFY(host.panelBuilt());
        QVERIFY(host.panelTouchable());
        QTRY_COMPARE(host.progress(), 1.0);
        controller.hide();
        QTRY_VERIFY(!host.panelTouchable());
        QTRY_VERIFY(!host.panelBuilt());
        // The controller outlives this function and the field does not, so the field is detached
        // before it goes out of scope.
        controller.detach(&field);
    }
};

MERVANTA_TEST_MAIN(TestSecureKeyboardHost)
#include "tst_secure_keyboard_host.moc"
