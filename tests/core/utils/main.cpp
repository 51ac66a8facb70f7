// Runs every test class of this area in one executable. Days and times are local, so the
// calendar tests run in a zone with daylight-saving changes.

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <ctime>
#include <functional>
#include <vector>

std::vector<std::function<int(int, char **)>> &coreUtilsTests();

int main(int argc, char **argv) {
    qputenv("TZ", "Europe/Sarajevo");
    tzset();
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const auto &run : coreUtilsTests()) failed += run(argc, argv);
    return failed;
}

std::vector<std::function<int(int, char **)>> &coreUtilsTests() {
    static std::vector<std::function<int(int, char **)>> tests;
    return tests;
}
