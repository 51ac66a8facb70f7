#pragma once

// The page that confirms the business's map point. No map is shown on the desktop: the point's
// coordinates, the computer's current position on request, and a confirm button. It is pushed
// on the profile's page stack and closes with a MapPoint (as a QVariant) or with nothing.

#include "features/settings/business_profile/map_picker_state.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace core {
class AppContext;
}

namespace settings::detail {

class MapPickerPage : public QWidget {
    Q_OBJECT
public:
    MapPickerPage(core::AppContext &context, MapPoint initial, const QString &title, QWidget *parent = nullptr);
    MapPickerState &state() const { return *m_state; }

private:
    void showPos();

    MapPickerState *m_state;
    QList<QLabel *> m_coordinates;
};

}  // namespace settings::detail

Q_DECLARE_METATYPE(settings::detail::MapPoint)
