#include "scanui/ScanRowCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

namespace cardenor::ui {

namespace {

int depth(const QTreeWidgetItem* item) {
    int level = 0;
    for (auto* p = item->parent(); p; p = p->parent()) ++level;
    return level;
}

// The selected rows in the order the tree shows them.
QString treeText(const QTreeWidget* tree) {
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        if ((*it)->isSelected()) lines << QString(2 * depth(*it), QLatin1Char(' ')) + (*it)->text(0);
    }
    return lines.join(QLatin1Char('\n'));
}

QString gridText(const QTableView* grid) {
    const QAbstractItemModel* model = grid->model();
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (const int row : rows) {
        if (grid->isRowHidden(row)) continue;
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            cells << model->index(row, c).data(Qt::DisplayRole).toString();
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void installRowCopy(QTreeWidget* tree) {
    auto* copy = new QShortcut(QKeySequence::Copy, tree, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, tree, [tree] {
        const QString text = treeText(tree);
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    });
}

void installRowCopy(QTableView* grid) {
    auto* copy = new QShortcut(QKeySequence::Copy, grid, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, grid, [grid] {
        const QString text = gridText(grid);
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    });
}

}  // namespace cardenor::ui
