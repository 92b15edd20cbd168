#pragma once

#include <QString>
#include <QStringList>

namespace mervanta {

// One entry of the route table.
struct RouteDefinition {
    // What a route expects as its extra.
    enum class Extra {
        none,          // nothing; an extra given anyway is ignored
        optional,      // anything or nothing, handed to the screen
        requiredMap,   // a map holding every key of `requiredKeys` as text
        requiredValue, // a value of the type named by `extraType`
        operation,     // optionally a function run after unlocking
    };

    // The name of the route's page: its own path pattern (":uid", "profile").
    QString name;
    // The whole path pattern ("/conversations/:uid/profile").
    QString pattern;
    // Index of the parent route inside a shell branch; -1 for a branch root
    // or a top-level route.
    int parent = -1;
    // Shell branch 0..4, or -1 for a top-level route.
    int branch = -1;
    // True when the page goes on the root navigator although the route lives
    // in a branch (the mail media viewers cover the whole shell).
    bool onRootNavigator = false;
    Extra extra = Extra::none;
    QStringList requiredKeys;
    QString extraType;
    // The QML file of the page, relative to the module's root.
    QString page;
    // Declared routes without a screen in this system: opening one fails.
    bool hasScreen = true;
    // A path parameter that is no identifier closes the page instead of
    // showing the error page: a push leaves the pages as they were, a go or
    // a replace that would leave no page goes to "/conversations".
    bool closeOnInvalidIdentifier = false;
};

} // namespace mervanta
