#pragma once

#include "platform/ui/change_notifier.h"

#include <QtCore/QVariantMap>

namespace reports {

// The app-wide gateway to the report function. Until the report screens arrive it holds only
// its (empty) result map.
class ReportsController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    explicit ReportsController(QObject *parent = nullptr) : ChangeNotifier(parent) {}
    const QVariantMap &result() const { return m_result; }

private:
    QVariantMap m_result;
};

}  // namespace reports
