#pragma once

// How the chat opens a client's own page. The client book shows clients and the calendar may
// not depend on it (the book already reads the calendar), so the application hands the chat a
// maker of that page through the context.

#include <QtCore/QString>
#include "shared/base/business_path.h"

#include <functional>

class QWidget;

namespace core {
class AppContext;
}

namespace calendar {

struct OwnerChatClientPageMaker {
    std::function<QWidget *(core::AppContext &context, const base::BusinessPath &business, const QString &clientId)>
        make;
};

}  // namespace calendar
