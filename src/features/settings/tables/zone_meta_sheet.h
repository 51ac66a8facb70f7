#pragma once

// The sheet that asks for a zone's name and, for a new zone, its default floor plan. It writes
// nothing; the floor plans list acts on its result. Its own texts are Bosnian.

#include "features/settings/tables/floorplans_controller.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;

namespace settings::tables {

struct ZoneMetaResult {
    QString name;  // trimmed
    std::optional<QString> defaultFloorplanId;
};

class ZoneMetaSheet : public QWidget {
    Q_OBJECT
public:
    ZoneMetaSheet(QString title, QString initialName, QList<FloorplanMini> floorplans,
                  std::optional<QString> initialDefaultFloorplanId, bool askDefaultFloorplan,
                  QWidget *parent = nullptr);

    static QCoro::Task<std::optional<ZoneMetaResult>> open(QWidget *context, QString title, QString initialName,
                                                           QList<FloorplanMini> floorplans,
                                                           std::optional<QString> initialDefaultFloorplanId,
                                                           bool askDefaultFloorplan);

    const std::optional<QString> &selectedFloorplanId() const { return m_selected; }
    // Checks the name and closes with the result when it passes.
    void submit();

private:
    std::optional<QString> m_initialDefault;
    bool m_ask;
    std::optional<QString> m_selected;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QComboBox *m_combo = nullptr;
};

}  // namespace settings::tables
