/*
 * Filters a source model by a boolean role and keeps `count` in step with the rows that pass.
 */
#include "app/widgets/shown_rows_model.h"

namespace mervanta {

ShownRowsModel::ShownRowsModel(QAbstractItemModel* source, int shownRole, QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setFilterRole(shownRole);
    // Makes the proxy filter a row again when the source reports changed data for it.
    setDynamicSortFilter(true);
    setSourceModel(source);
    // Connected to the proxy's own signals, because a source row that stays hidden does not alter
    // the count.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &ShownRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ShownRowsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ShownRowsModel::countChanged);
}

int ShownRowsModel::sourceRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

bool ShownRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // A row with no value for the role yields false and stays hidden.
    return sourceModel()->index(sourceRow, 0, sourceParent).data(filterRole()).toBool();
}

} // namespace mervanta

#include "moc_shown_rows_model.cpp"
