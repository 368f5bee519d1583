#pragma once

class QTableView;
class QTreeWidget;

namespace cardenor::ui {

// Ctrl+C (the platform's Copy key) in a result view puts its selected rows on the clipboard as
// text, one line per row: a tree's rows indented by two blanks per level, a grid's cells
// separated by tabs. A grid copies the rows it shows, as its model (a filter, say) gives them.
void installRowCopy(QTreeWidget* tree);
void installRowCopy(QTableView* grid);

}  // namespace cardenor::ui
