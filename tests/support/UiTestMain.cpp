// The main of cardenor_ui_tests: runs the window test classes named by its first argument, with
// what QTEST_MAIN does for one class (initMain, a QApplication at 96 dpi, the source path for
// QFINDTESTDATA); the remaining arguments go to each class's QTest::qExec.
#include <QApplication>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/UiTest.h"

namespace cardenor::test {
namespace {

struct UiTestClass {
    const char* sourceFile = nullptr;
    UiTestRun run = nullptr;
    std::vector<UiTestPrepare> beforeApplication;
};

std::map<std::string, UiTestClass>& uiTestClasses() {
    static std::map<std::string, UiTestClass> classes;
    return classes;
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const auto comma = list.find(',', start);
        names.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s TestClass[,TestClass...] [QtTest options]\nthe test classes:\n", program);
    for (const auto& [name, testClass] : uiTestClasses())
        if (testClass.run) std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

}  // namespace

bool registerUiTest(const char* name, const char* sourceFile, UiTestRun run, UiTestPrepare initMain) {
    auto& testClass = uiTestClasses()[name];
    testClass.sourceFile = sourceFile;
    testClass.run = run;
    testClass.beforeApplication.insert(testClass.beforeApplication.begin(), initMain);
    return true;
}

bool prepareUiTest(const char* name, UiTestPrepare beforeApplication) {
    uiTestClasses()[name].beforeApplication.push_back(beforeApplication);
    return true;
}

}  // namespace cardenor::test

int main(int argc, char** argv) {
    using cardenor::test::uiTestClasses;
    if (argc < 2 || argv[1][0] == '-') return cardenor::test::usage(argv[0]);
    std::vector<const cardenor::test::UiTestClass*> selected;
    for (const auto& name : cardenor::test::splitNames(argv[1])) {
        const auto found = uiTestClasses().find(name);
        if (found == uiTestClasses().end() || !found->second.run) {
            std::fprintf(stderr, "%s: no test class \"%s\"\n", argv[0], name.c_str());
            return cardenor::test::usage(argv[0]);
        }
        selected.push_back(&found->second);
    }
    // The class names leave the arguments: the application and QtTest see the rest.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    for (const auto* testClass : selected)
        for (const auto prepare : testClass->beforeApplication) prepare();
    QApplication app(count, arguments.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failed = 0;
    for (const auto* testClass : selected) {
        QTest::setMainSourcePath(testClass->sourceFile, QT_TESTCASE_BUILDDIR);
        failed += testClass->run(count, arguments.data());
    }
    return failed;
}
