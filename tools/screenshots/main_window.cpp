// Writes docs/main-window.png: the main window of the shipped model with a configuration open.
#include <QApplication>
#include <QTemporaryDir>
#include <filesystem>

#include "app/TFCardenoreFirmWare.h"
#include "base/Settings.h"
#include "ui/UiText.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QTemporaryDir dir;
    const auto root = cardenor::ui::toPath(dir.path());
    std::filesystem::create_directories(root / "PROJECTS" / "Plant1");
    cardenor::AppState remembered(7);
    remembered.App_Dir = root;
    remembered.Project_Name = "Plant1";
    cardenor::Save_Setting(remembered);
    cardenor::ui::TFCardenoreFirmWare window(7, root);
    window.show();
    QApplication::processEvents();
    return window.grab().save(argv[1]) ? 0 : 1;
}
