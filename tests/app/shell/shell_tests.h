#pragma once

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <vector>

// The test classes of the desk's start, navigation, shell and sign-in, run by one executable.
namespace shelltest {

using Factory = std::function<QObject *()>;
std::vector<Factory> &registry();

template <typename T>
struct Register {
    Register() { registry().push_back([] { return new T; }); }
};

}  // namespace shelltest
