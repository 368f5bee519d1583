#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>

#include "ui/WidgetNames.h"

namespace cardenor::ui {

// Controls of the two update dialogs, placed at fixed positions.
inline QLabel* label(QWidget* parent, const char* name, const QRect& geometry) {
    auto* l = named(new QLabel(parent), name);
    l->setGeometry(geometry);
    return l;
}
inline QPushButton* button(QWidget* parent, const char* name, const QRect& geometry) {
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(geometry);
    return b;
}
// The button that starts the updater, which rewrites the converter's flash: Enter never presses
// it (not even with the focus on it); a click or Space does.
inline QPushButton* updateButton(QWidget* parent, const char* name, const QRect& geometry) {
    auto* b = button(parent, name, geometry);
    b->setAutoDefault(false);
    return b;
}
// The option boxes start ticked.
inline QCheckBox* checkBox(QWidget* parent, const char* name, const QRect& geometry) {
    auto* c = named(new QCheckBox(parent), name);
    c->setGeometry(geometry);
    c->setChecked(true);
    return c;
}

// The second page of both update dialogs: what the update writes and reads back.
struct UpdateOptionsPage {
    QWidget* page;
    QLabel* caption;
    QCheckBox* firmware;
    QCheckBox* readFirmware;
    QCheckBox* configuration;
    QCheckBox* readConfiguration;

    static UpdateOptionsPage create(QWidget* dialog, const QRect& geometry) {
        auto* page = named(new QWidget(dialog), "Page2");
        page->setGeometry(geometry);
        return {page,
                label(page, "L_Options", QRect(12, 2, 326, 18)),
                checkBox(page, "CB_Firmware", QRect(12, 24, 320, 22)),
                checkBox(page, "CB_Read_Firm", QRect(34, 46, 298, 22)),
                checkBox(page, "CB_Conf", QRect(12, 72, 320, 22)),
                checkBox(page, "CB_Read_Conf", QRect(34, 94, 298, 22))};
    }
};

// Shows the address or port page (1) or the options page (2). The options page takes the focus
// on its first box, away from the Next button that has just been hidden.
inline void showUpdatePage(QWidget* firstPage, QWidget* optionsPage, QWidget* firstOption, int page) {
    firstPage->setVisible(page == 1);
    optionsPage->setVisible(page == 2);
    if (page == 2) firstOption->setFocus();
}

}  // namespace cardenor::ui
