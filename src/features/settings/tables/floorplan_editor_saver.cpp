/*
 * Runs the saves of one plan one at a time. saveNow() starts a run, or waits for the one in
 * progress and follows it up if edits remain; runSave() sends a snapshot of the plan with its
 * base, and adoptSaved() turns the result into the new base, dirty flag and notice. Callers share
 * a run through a SaveRun held by shared_ptr, so its outcome can still be read after the saver is
 * gone.
 */
#include "features/settings/tables/floorplan_editor_saver.h"

#include "features/settings/tables/floorplan_editor_state.h"
#include "features/settings/tables/floorplans_controller.h"
#include "platform/ui/completion.h"
#include "shared/base/app_error.h"

namespace settings::tables {

FloorplanEditorSaver::FloorplanEditorSaver(QString floorplanId, QPointer<FloorplansController> storage,
                                           FloorplanEditorState &plan, std::function<void()> changed)
    : m_floorplanId(std::move(floorplanId)),
      m_storage(std::move(storage)),
      m_plan(plan),
      m_changed(std::move(changed)) {}

FloorplanEditorSaver::~FloorplanEditorSaver() {
    // Wakes callers still waiting for a run; they find self null and return without touching the
    // plan.
    if (m_saveRun && m_saveRun->done) m_saveRun->done->finish();
}

QCoro::Task<> FloorplanEditorSaver::saveNow() {
    QPointer<FloorplanEditorSaver> self(this);
    if (m_saveRun && !m_saveRun->finished) {
        // A save runs: wait for it, then write what was edited while it ran.
        std::shared_ptr<SaveRun> running = m_saveRun;
        QPointer<platform::Completion> done = running->done;
        co_await platform::awaitCompletion(done);
        // A failed run ends its waiting callers with the same exception, and they try no
        // follow-up.
        if (running->failure) std::rethrow_exception(running->failure);
        if (!self || !m_plan.dirty) co_return;
        // If B and C both wait for A's save and B resumes first, B starts the follow-up and C
        // waits for it here instead of writing again.
        if (m_saveRun && !m_saveRun->finished) {
            // Another caller started the follow-up save meanwhile: end as it ends.
            std::shared_ptr<SaveRun> next = m_saveRun;
            QPointer<platform::Completion> nextDone = next->done;
            co_await platform::awaitCompletion(nextDone);
            if (next->failure) std::rethrow_exception(next->failure);
            co_return;
        }
    }
    auto run = std::make_shared<SaveRun>();
    run->done = platform::Completion::create();
    m_saveRun = run;
    auto task = runSave(run);
    co_await std::move(task);
}

QString FloorplanEditorSaver::mergeNotice(const MergeReport &report) {
    if (!report.otherSaved) return {};
    QString text = QString::fromUtf8("Drugi uređaj je u međuvremenu sačuvao ovaj floorplan; izmjene su spojene.");
    // Each count adds its sentence only above zero: bothChanged 2, deletedElsewhere 0 and
    // deletedHere 1 give the opening sentence, the first addition with 2 and the last with 1.
    if (report.bothChanged > 0)
        text += QString::fromUtf8(" Izmijenjeno na oba uređaja: %1 (ostaje tvoja izmjena).").arg(report.bothChanged);
    if (report.deletedElsewhere > 0)
        text += QString::fromUtf8(
                    " Obrisano na drugom uređaju: %1 (ostaje obrisano, tvoje izmjene tih elemenata "
                    "nisu sačuvane).")
                    .arg(report.deletedElsewhere);
    if (report.deletedHere > 0)
        text += QString::fromUtf8(" Obrisao si elemente koje je drugi uređaj izmijenio: %1 (ostaju obrisani).")
                    .arg(report.deletedHere);
    return text;
}

QCoro::Task<> FloorplanEditorSaver::runSave(std::shared_ptr<SaveRun> run) {
    QPointer<FloorplanEditorSaver> self(this);
    m_saving = true;
    m_notice.reset();
    m_changed();
    // Both are copied before the write suspends: the plan may be edited meanwhile, and
    // adoptSaved() must compare with exactly what was sent.
    const QVariantMap map = m_plan.toMap();
    const FloorplanBase base = m_base;
    std::exception_ptr failure;
    FloorplanMerge merged;
    try {
        if (!m_storage) throw base::AppError::stateError(QStringLiteral("FloorplansController not bound."));
        auto task = m_storage->saveFloorplanEdits(m_floorplanId, base, map);
        merged = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Set before m_changed(), so a saveNow() called from a listener starts a new run instead of
    // waiting for this one.
    run->finished = true;
    run->failure = failure;
    if (self) {
        m_saving = false;
        // After a failure the base and the dirty flag stay as they were, so the edits still count
        // as unsaved.
        if (!failure) adoptSaved(map, merged);
        if (m_saveRun == run) m_saveRun.reset();
        m_changed();
    }
    // Comes last because waiting callers read the failure and m_plan.dirty as soon as they resume.
    if (run->done) run->done->finish();
    if (failure) std::rethrow_exception(failure);
}

void FloorplanEditorSaver::adoptSaved(const QVariantMap &sent, const FloorplanMerge &merged) {
    const QVariantMap current = m_plan.toMap();
    // Whole maps are compared, so an edit made and taken back during the write leaves the plan
    // clean.
    const bool editedMeanwhile = current != sent;
    if (!merged.report.otherSaved) {
        m_base = FloorplanBase{sent, merged.result};
    } else {
        // Show what is stored now; edits made while the write ran go over it again.
        m_plan.applyKeys(merged.result);
        m_base = FloorplanBase{m_plan.toMap(), merged.result};
        if (editedMeanwhile) {
            // With `sent` as the starting point, only edits made during the write count as this
            // desk's changes. m_base was set before they are applied, so they still differ from it
            // at the next save.
            const FloorplanMerge again = mergeFloorplan(FloorplanBase{sent, sent}, current, m_base.edited);
            m_plan.applyKeys(again.result);
        }
        m_notice = mergeNotice(merged.report);
    }
    // Changes made while the write ran are not in it: they stay unsaved.
    m_plan.dirty = editedMeanwhile;
}

}  // namespace settings::tables
