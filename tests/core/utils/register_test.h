/*
 * Lets each test file add its class to a common list during static initialization, so main() finds
 * the list filled and needs no class names.
 */
#pragma once

#include <QtTest/QTest>

#include <functional>
#include <vector>

// The list is created on its first use, so registration works whichever file is initialized first.
std::vector<std::function<int(int, char **)>> &coreUtilsTests();

// Adds a test class to this area's executable.
#define ZD_REGISTER_TEST(Class)                                                          \
    static const bool registered##Class = [] {                                           \
        coreUtilsTests().push_back([](int argc, char **argv) {                           \
            Class t;                                                                     \
            return QTest::qExec(&t, argc, argv);                                         \
        });                                                                              \
        return true;                                                                     \
    }()
