#pragma once

class QTableWidget;
class QTreeWidget;

namespace cardenor::ui {

// Ctrl+C (the platform's Copy key) in a result view puts its selected rows on the clipboard as
// text, one line per row: a tree's rows indented by two blanks per level, a grid's cells
// separated by tabs.
void installRowCopy(QTreeWidget* tree);
void installRowCopy(QTableWidget* grid);

}  // namespace cardenor::ui
