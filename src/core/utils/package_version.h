#pragma once

#include <QtCore/QString>

namespace core {

// The application's version text, as the home page shows it. The application registers it from
// its package information (ctx.get<core::PackageVersion>()); features cannot name app/.
struct PackageVersion {
    QString version;  // "" when unknown
};

}  // namespace core
