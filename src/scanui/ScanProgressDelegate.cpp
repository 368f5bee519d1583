#include "scanui/ScanProgressDelegate.h"

#include <QPainter>

#include "scanui/ScanRowTexts.h"

namespace cardenor::ui {

namespace {

// Tabs only separate the address from the verdict; the 70-pixel column does that here.
QString visible(QString text) { return text.remove(QLatin1Char('\t')); }

}  // namespace

void ScanProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect row = option.rect;
    painter->save();
    painter->fillRect(row, option.palette.base());
    painter->setFont(option.font);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int bracket = text.indexOf(QLatin1Char('['));
    if (text.contains(QLatin1String(scanui::kNotFound)) && bracket >= 0) {
        painter->setPen(QColor(255, 0, 0));
        const QRect first(row.left() + 2, row.top(), kFirstPartWidth - 2, row.height());
        const QRect rest(row.left() + kFirstPartWidth, row.top(), row.width() - kFirstPartWidth, row.height());
        painter->drawText(first, flags, visible(text.left(bracket)));
        painter->drawText(rest, flags, visible(text.mid(std::max(0, static_cast<int>(bracket) - 1))));
    } else {
        painter->setPen(QColor(0, 0, 255));
        painter->drawText(row.adjusted(2, 0, 0, 0), flags | Qt::TextExpandTabs, text);
    }
    painter->restore();
}

}  // namespace cardenor::ui
