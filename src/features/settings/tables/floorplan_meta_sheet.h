#pragma once

// Asks for a floor plan's name and, when a plan is created, its type; it also shows grid
// controls (a switch, the cell size and the snap step), which stay in the sheet. The caller
// opens it with `show` and does the writing; the sheet writes nothing.

#include "features/settings/tables/floorplan_models.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QButtonGroup;

namespace l10n {
class AppLocalizations;
}
namespace platform {
class Switch;
}

namespace settings::tables {

struct FloorplanMetaResult {
    QString name;  // trimmed
    FloorplanType type = FloorplanType::Indoor;
};

class FloorplanMetaSheet : public QFrame {
    Q_OBJECT
public:
    // Every caller passes the grid off, 24 and 12. Without `initialType` (a rename) the sheet
    // shows no type and answers indoor.
    FloorplanMetaSheet(std::shared_ptr<const l10n::AppLocalizations> l10n, QString title, QString initialName,
                       std::optional<FloorplanType> initialType = std::nullopt, bool gridEnabled = false,
                       int cellPx = 24, int snapPx = 12, QWidget *parent = nullptr);

    // Opens it as a bottom sheet over `context`; the result of Save, none when it is closed otherwise.
    static QCoro::Task<std::optional<FloorplanMetaResult>> show(QWidget *context, FloorplanMetaSheet *sheet);

    int cellPx() const { return m_cellPx; }
    int snapPx() const { return m_snapPx; }
    bool gridEnabled() const { return m_gridEnabled; }
    std::optional<FloorplanType> type() const { return m_type; }

    // Closes with the result when the name is not blank; otherwise says so in a snack bar.
    void save();

private:
    QString t3(const QString &en, const QString &sr, const QString &bs) const;
    QString t2(const QString &en, const QString &bs) const;
    void refreshSteppers();

    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    std::optional<FloorplanType> m_type;
    bool m_gridEnabled = false;
    int m_cellPx = 24;
    int m_snapPx = 12;
    QLineEdit *m_name;
    QLabel *m_cellValue;
    QLabel *m_snapValue;
    QToolButton *m_cellDown;
    QToolButton *m_cellUp;
    QToolButton *m_snapDown;
    QToolButton *m_snapUp;
};

}  // namespace settings::tables
