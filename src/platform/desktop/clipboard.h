#pragma once

#include <QtCore/QString>

namespace platform {

// The system clipboard (text).
class Clipboard {
public:
    static void setText(const QString &text);
    static QString text();
};

}  // namespace platform
