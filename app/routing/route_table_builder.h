#pragma once

#include "app/routing/route_definition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mervanta {

// The shell's branches (its tabs), in the order of its navigation bar; a
// route outside them is a top-level route of the root navigator.
enum class Branch { topLevel = -1, conversations, contacts, settings, mail, calendar };

// One route a feature adds, by name: a top-level route of the root navigator
// (no branch), a branch root (a branch, no parent) or a page under another
// route of its branch (`parent` is that route's whole path pattern).
struct RouteRow {
    // A top-level route's or branch root's whole path ("/sign-in"), or a
    // branch page's own part of it ("profile", ":uid", "media/image").
    QString path{};
    Branch branch = Branch::topLevel;
    // The whole path pattern of the parent route (branch pages only).
    QString parent{};
    RouteDefinition::Extra extra = RouteDefinition::Extra::none;
    QStringList requiredKeys{};
    QString extraType{};
    // The page's QML file relative to the application module's root; empty:
    // the table's placeholder page.
    QString page{};
    bool hasScreen = true;
    bool onRootNavigator = false;
    bool closeOnInvalidIdentifier = false;
};

// Puts the features' route rows together into the route table: the
// top-level routes in the order they were added, then each branch's routes
// (branch 0 first), every route after its parent. Parents are found by
// their path pattern, so a feature may add pages under a route another
// feature added, in any order of the features.
class RouteTableBuilder {
public:
    RouteTableBuilder& add(RouteRow row);
    // The page shown by the routes without a page of their own.
    RouteTableBuilder& setPlaceholderPage(QString page);

    // The table; rows that cannot be placed (an unknown parent, a path
    // added twice, a branch page without a parent) are left out and named
    // in `errors`.
    QList<RouteDefinition> build(QStringList* errors = nullptr) const;
    QString placeholderPage() const { return m_placeholder; }

private:
    QList<RouteRow> m_rows;
    QString m_placeholder;
};

} // namespace mervanta
