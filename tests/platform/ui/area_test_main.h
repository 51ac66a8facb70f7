#pragma once

#include <QtCore/QObject>

#include <functional>
#include <vector>

// Several test classes share one executable per area: each registers itself here and the
// area's main runs them all.
namespace uitest {

using Factory = std::function<QObject *()>;
std::vector<Factory> &registry();

struct Register {
    explicit Register(Factory f) { registry().push_back(std::move(f)); }
};

}  // namespace uitest

#define ZD_REGISTER_TEST(Class) \
    static const uitest::Register zdRegister##Class([]() -> QObject * { return new Class; });
