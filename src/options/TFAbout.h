#pragma once

#include <QDialog>

#include "base/AppState.h"

namespace cardenor::ui {

// The about box: product, model description, codes and version. Its texts are fixed.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(const AppState& state, QWidget* parent = nullptr);
};

}  // namespace cardenor::ui
