#pragma once

#include <QStyledItemDelegate>

namespace cardenor::ui {

// Draws the lines of the wired scan's device list: a line with "[NOT FOUND]" in red, its text
// before "[" in the first 70 pixels and the rest from the character before "[" after them;
// every other line in blue.
class ScanProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kFirstPartWidth = 70;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace cardenor::ui
