// Writes the "Set Communication" editor as a PNG: by default type 7 with the wired M-Bus
// present (docs/params-type7.png); TYPE and SELECT (variant, or wired M-Bus present) are optional.
// Usage: QT_QPA_PLATFORM=offscreen params_screenshot OUTPUT.png [TYPE [SELECT]]
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ui/UiText.h"
#include "params/ParGenDocument.h"
#include "params/TFParGen.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: params_screenshot OUTPUT.png [TYPE [SELECT]]\n");
        return 2;
    }
    const int type = argc > 2 ? std::atoi(argv[2]) : 7;
    const int select = argc > 3 ? std::atoi(argv[3]) : 1;
    if (!cardenor::isValidDeviceType(type)) {
        std::fprintf(stderr, "unknown type %s\n", argv[2]);
        return 2;
    }
    QTemporaryDir dir;
    cardenor::AppState state(type);
    state.Project_Dir = cardenor::ui::toPath(dir.path());
    state.File_ParGen = state.Project_Dir / "ParGen.xml";
    auto fields = cardenor::parGenDefaults(type);
    fields.Sel_Dev = select;
    if (type != 2 && type != 3) fields.Sel_Dev_MBus_Present = select;
    if (!cardenor::saveParGen(state.File_ParGen, fields, type).empty()) return 1;

    TFParGen dialog(state);
    dialog.show();
    app.processEvents();
    const QPixmap shot = dialog.grab();
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
