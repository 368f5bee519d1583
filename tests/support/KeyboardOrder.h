#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <QtTest>
#include <algorithm>

namespace cardenor::test {

// The name a focus-order failure shows: objectName, else the class and text.
inline QString widgetName(const QWidget* w) {
    if (!w) return QStringLiteral("<none>");
    if (!w->objectName().isEmpty()) return w->objectName();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) name += " \"" + button->text() + '"';
    return name;
}

inline QStringList names(const QList<QWidget*>& widgets) {
    QStringList list;
    for (const QWidget* w : widgets) list << widgetName(w);
    return list;
}

// Whether Tab stops at `w` in `window`: shown, enabled, taking focus by Tab, not the inner part of a
// compound widget (the edit of a spin box or an editable combo box), and, of an exclusive group of
// radio buttons, only the checked one.
inline bool takesTabFocus(QWidget* w, QWidget* window) {
    if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
    if (w->focusProxy()) return false;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) return false;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->autoExclusive() && !radio->isChecked()) {
        const auto siblings = radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        return std::none_of(siblings.begin(), siblings.end(), [](QRadioButton* r) { return r->isChecked(); }) &&
               siblings.front() == radio;
    }
    return true;
}

// `items` in reading order: rows from top to bottom (an item whose vertical middle lies within the
// first item of a row belongs to that row), each row from left to right.
inline QList<QWidget*> readingOrder(QList<QWidget*> items, QWidget* window) {
    const auto rect = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    std::stable_sort(items.begin(), items.end(), [&](QWidget* a, QWidget* b) {
        return rect(a).top() != rect(b).top() ? rect(a).top() < rect(b).top() : rect(a).left() < rect(b).left();
    });
    QList<QWidget*> ordered;
    while (!items.isEmpty()) {
        const QRect first = rect(items.front());
        QList<QWidget*> row;
        for (auto it = items.begin(); it != items.end();) {
            const int middle = rect(*it).center().y();
            if (middle >= first.top() && middle <= first.bottom()) {
                row << *it;
                it = items.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(row.begin(), row.end(),
                         [&](QWidget* a, QWidget* b) { return rect(a).left() < rect(b).left(); });
        ordered << row;
    }
    return ordered;
}

// The widgets Tab should visit inside `container`, in the order a reader sees them: its direct
// children in reading order, a child that holds fields of its own (a group box, a panel) read as one
// block, all of its fields before the next child. Derived from the geometry the user sees, never from
// the code's own list.
inline QList<QWidget*> visualOrderIn(QWidget* container, QWidget* window) {
    QList<QWidget*> items;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(window) || child->isWindow()) continue;
        if (takesTabFocus(child, window) || !visualOrderIn(child, window).isEmpty()) items << child;
    }
    QList<QWidget*> ordered;
    for (QWidget* item : readingOrder(items, window)) {
        if (takesTabFocus(item, window)) ordered << item;  // a tab widget: itself, then its page
        ordered << visualOrderIn(item, window);
    }
    return ordered;
}

inline QList<QWidget*> visualOrder(QWidget* window) { return visualOrderIn(window, window); }

// The widgets Tab visits from `first` until the focus comes back to it (at most `limit` presses).
inline QList<QWidget*> tabOrder(QWidget* window, QWidget* first, int limit = 200) {
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == visited.front() || visited.contains(now)) break;
        visited << now;
    }
    return visited;
}

}  // namespace cardenor::test
