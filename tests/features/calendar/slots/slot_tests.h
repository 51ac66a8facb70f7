#pragma once

// The calendar-slots area runs as one test program: each test class registers itself here and
// the program's main runs them one after another.

#include <QtCore/QObject>

#include <functional>
#include <vector>

namespace slottests {

std::vector<std::function<QObject *()>> &registry();

struct Registration {
    explicit Registration(std::function<QObject *()> make) { registry().push_back(std::move(make)); }
};

}  // namespace slottests

#define ZD_SLOT_TEST(Class) static const slottests::Registration zd_registration_##Class([] { return new Class; });
