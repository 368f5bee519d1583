#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/ProgramLauncher.h"

namespace cardenor::test {

// Records every program the dialogs start instead of starting it, for its lifetime.
class LaunchRecorder {
public:
    LaunchRecorder() {
        ui::ProgramLauncher::setInterceptor([this](const ui::ProgramLauncher::Request& r) { requests.push_back(r); });
    }
    ~LaunchRecorder() { ui::ProgramLauncher::setInterceptor({}); }
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;

    std::vector<ui::ProgramLauncher::Request> requests;
};

// Puts the stand-in updater into dir under the updater's name.
inline void installFakeUpdater(const std::filesystem::path& dir, const std::string& name) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    fs::copy_file(CARDENOR_FAKE_UPDATER, dir / name, fs::copy_options::overwrite_existing);
    fs::permissions(dir / name, fs::perms::owner_all, fs::perm_options::add);
}

// What the stand-in updater wrote about its start; empty when it never ran.
inline QStringList updaterRecord(const std::filesystem::path& dir) {
    std::ifstream in(dir / "updater-record.txt", std::ios::binary);
    QStringList lines;
    for (std::string line; std::getline(in, line);) lines << QString::fromStdString(line);
    return lines;
}

// On the options page, which has the focus on its first box: Enter, there or on the button that
// starts the updater (which rewrites the converter's flash), starts nothing; Space on it does.
inline void enterNeverStartsTheUpdate(QDialog& dialog, const char* startButton, const LaunchRecorder& launches) {
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QWidget*>("CB_Firmware"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* button = dialog.findChild<QPushButton*>(startButton);
    QVERIFY(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter);
    QVERIFY(launches.requests.empty());
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(launches.requests.size(), size_t(1));
}

}  // namespace cardenor::test
