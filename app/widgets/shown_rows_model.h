#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The rows of a list model that its boolean `shown` role lets through, in
// the source's order, for a ListView to lay out. A list that hides rows by
// giving them no height makes the view build a delegate for every hidden row
// it passes (they never fill the viewport); over this model the view only
// meets the rows it shows. The source decides what is shown and announces a
// change with dataChanged naming the role (or no role).
class ShownRowsModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    ShownRowsModel(QAbstractItemModel* source, int shownRole, QObject* parent = nullptr);

    int count() const { return rowCount(); }
    // The source row of a shown row, -1 past the end.
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

} // namespace mervanta
