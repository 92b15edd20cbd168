/*
 * Collects route rows and turns them into a table in which a parent stands before its children, as
 * children refer to it by index. build places the top-level rows first, then the branches in
 * ascending order, with repeated passes inside a branch. Duplicates and rows without a parent are
 * reported through `errors` and left out; the rest is still returned.
 */
#include "app/routing/route_table_builder.h"

#include <QHash>

namespace mervanta {

RouteTableBuilder& RouteTableBuilder::add(RouteRow row)
{
    m_rows.append(std::move(row));
    return *this;
}

RouteTableBuilder& RouteTableBuilder::setPlaceholderPage(QString page)
{
    m_placeholder = std::move(page);
    return *this;
}

QList<RouteDefinition> RouteTableBuilder::build(QStringList* errors) const
{
    QList<RouteDefinition> table;
    QHash<QString, int> indexOf; // whole pattern -> table index
    auto fail = [errors](const QString& message) {
        if (errors)
            errors->append(message);
    };
    auto place = [&](const RouteRow& row, const QString& pattern, int parent) {
        // The first row with a pattern wins, across the top level and all branches.
        if (indexOf.contains(pattern)) {
            fail(QStringLiteral("%1: added twice").arg(pattern));
            return;
        }
        RouteDefinition d;
        d.name = row.path;
        d.pattern = pattern;
        d.parent = parent;
        d.branch = int(row.branch);
        d.onRootNavigator = row.onRootNavigator;
        d.extra = row.extra;
        d.requiredKeys = row.requiredKeys;
        d.extraType = row.extraType;
        // Read here and not in add, so setPlaceholderPage may also be called after the rows are
        // added.
        d.page = row.page.isEmpty() ? m_placeholder : row.page;
        d.hasScreen = row.hasScreen;
        d.closeOnInvalidIdentifier = row.closeOnInvalidIdentifier;
        // The size before the append is the index this row is about to get.
        indexOf.insert(pattern, int(table.size()));
        table.append(d);
    };

    for (const RouteRow& row : m_rows) {
        if (row.branch == Branch::topLevel)
            place(row, row.path, -1);
    }
    int maxBranch = -1;
    for (const RouteRow& row : m_rows)
        maxBranch = std::max(maxBranch, int(row.branch));
    for (int branch = 0; branch <= maxBranch; ++branch) {
        // Rows whose parent is not placed yet wait for it; each pass places
        // at least one row or none can ever be placed.
        QList<const RouteRow*> waiting;
        for (const RouteRow& row : m_rows) {
            if (int(row.branch) == branch)
                waiting.append(&row);
        }
        bool placed = true;
        while (!waiting.isEmpty() && placed) {
            placed = false;
            for (qsizetype i = 0; i < waiting.size();) {
                const RouteRow& row = *waiting[i];
                if (row.parent.isEmpty()) {
                    place(row, row.path, -1);
                } else if (const auto parent = indexOf.constFind(row.parent); parent != indexOf.cend()
                           && table[*parent].branch == branch) {
                    // `row.parent` is the parent's whole pattern: "/conversations" with path
                    // ":uid" gives "/conversations/:uid".
                    place(row, row.parent + QLatin1Char('/') + row.path, *parent);
                } else {
                    ++i;
                    continue;
                }
                // `i` stays put, since the next row moves into this place. Duplicates leave the
                // list too, so they can't keep the loop running.
                waiting.removeAt(i);
                placed = true;
            }
        }
        for (const RouteRow* row : waiting)
            fail(QStringLiteral("%1: no parent %2 in branch %3").arg(row->path, row->parent).arg(branch));
    }
    return table;
}

} // namespace mervanta
