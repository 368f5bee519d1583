#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace cardenor::ui {

// Gives a control its name: the name tests find it by.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The model's software code in large bold type, at the top of the main window and the dialogs.
inline QLabel* makeCodeTitle(QWidget* parent, const QString& code, int pointSize) {
    auto* label = named(new QLabel(code, parent), "L_SW_Code");
    QFont big = label->font();
    big.setPointSize(pointSize);
    big.setBold(true);
    label->setFont(big);
    return label;
}

}  // namespace cardenor::ui
