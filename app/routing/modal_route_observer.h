#pragma once

#include <QObject>

namespace mervanta {

class AppNavigator;
class RoutePage;

// A plain observer of a navigator's modal pages (routes and the dialogs
// opened over them) for views that want to hear when what covered them
// goes: when a page is popped, it reports the page that is on top again.
class ModalRouteObserver : public QObject {
    Q_OBJECT

public:
    explicit ModalRouteObserver(QObject* parent = nullptr);

    // Follows the pops of `navigator`.
    void watch(AppNavigator* navigator);

signals:
    // The page above `route` was popped; `route` is on top again.
    void didPopNext(mervanta::RoutePage* route);
};

} // namespace mervanta
