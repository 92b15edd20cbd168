/*
 * Gives the QML view tests a helper object that switches the app between dark and light by writing
 * the theme mode preference.
 */
#include "app/core/core_service.h"
#include "app/widgets/engine_context.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;

// What the view tests may do around the views: switch the theme.
class UtilsTestHost : public QObject {
    Q_OBJECT

public:
    // The engine becomes the parent, so the host is deleted with it.
    explicit UtilsTestHost(QQmlEngine& engine) : QObject(&engine) {}

    Q_INVOKABLE void setDark(bool dark)
    {
        CoreService::instance().preferences().setThemeModeValue(dark ? ThemeMode::dark : ThemeMode::light);
    }
};

MERVANTA_VIEW_TEST_HOST(utils_views, "utilsHost", UtilsTestHost, core)
#include "tst_utils_views.moc"
