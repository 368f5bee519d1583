#pragma once

#include <QtTest>

// The window tests run in one program, cardenor_ui_tests. Each test class registers itself after
// its definition with CARDENOR_UI_TEST(FooTest) (where a program of its own would say
// QTEST_MAIN(FooTest)), and
//
//     cardenor_ui_tests FooTest[,BarTest...] [QtTest options, e.g. -functions or a test function]
//
// runs the named classes one after another in one application, as QTEST_MAIN would run one.
namespace cardenor::test {

using UiTestRun = int (*)(int argc, char** argv);
using UiTestPrepare = void (*)();

// Both return true, for a namespace-scope constant to hold: the calls run before main.
bool registerUiTest(const char* name, const char* sourceFile, UiTestRun run, UiTestPrepare initMain);
// Something a test class needs before the application is created (a time zone, a locale).
bool prepareUiTest(const char* name, UiTestPrepare beforeApplication);

template <typename TestObject>
int runUiTest(int argc, char** argv) {
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace cardenor::test

#define CARDENOR_UI_TEST(TestObject)                                                                            \
    [[maybe_unused]] static const bool cardenorUiTestRegistered##TestObject = ::cardenor::test::registerUiTest( \
        #TestObject, __FILE__, &::cardenor::test::runUiTest<TestObject>, &QTest::Internal::callInitMain<TestObject>)

#define CARDENOR_UI_TEST_PREPARE(TestObject, function)                      \
    [[maybe_unused]] static const bool cardenorUiTestPrepared##TestObject = \
        ::cardenor::test::prepareUiTest(#TestObject, function)
