#pragma once

// Writing the editor's plan back: what this desk changed since it read the plan goes over what
// is stored now (elements by id), another desk's save met meanwhile is merged and told to the
// user, and a save asked for while one runs waits for it and then writes the edits made
// meanwhile, so that nobody is told "saved" for edits that are not stored.

#include "features/settings/tables/floorplan_merge.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Completion;
}

namespace settings::tables {

class FloorplansController;
struct FloorplanEditorState;

class FloorplanEditorSaver : public QObject {
    Q_OBJECT
public:
    // `changed` tells the screens when a save starts and ends.
    FloorplanEditorSaver(QString floorplanId, QPointer<FloorplansController> storage, FloorplanEditorState &plan,
                         std::function<void()> changed);
    ~FloorplanEditorSaver() override;

    bool saving() const { return m_saving; }
    // After a save that met another desk's save: what was merged, for the user; none otherwise.
    const std::optional<QString> &notice() const { return m_notice; }
    // The plan as this desk last read or stored it (what the next save compares against).
    const FloorplanBase &base() const { return m_base; }
    void setBase(FloorplanBase base) { m_base = std::move(base); }

    QCoro::Task<> saveNow();
    static QString mergeNotice(const MergeReport &report);

private:
    struct SaveRun {
        QPointer<platform::Completion> done;
        bool finished = false;
        std::exception_ptr failure;
    };
    QCoro::Task<> runSave(std::shared_ptr<SaveRun> run);
    void adoptSaved(const QVariantMap &sent, const FloorplanMerge &merged);

    QString m_floorplanId;
    QPointer<FloorplansController> m_storage;
    FloorplanEditorState &m_plan;
    std::function<void()> m_changed;
    bool m_saving = false;
    std::optional<QString> m_notice;
    FloorplanBase m_base;
    std::shared_ptr<SaveRun> m_saveRun;
};

}  // namespace settings::tables
