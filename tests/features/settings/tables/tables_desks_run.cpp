/*
 * Replays a seeded random series of edits by several simulated desks against one shared test
 * cloud, then checks that nothing told saved was lost and nothing deleted came back. A run seeds
 * the floorplan document, opens the desks, and alternates one action by one desk with a full
 * comparison, stopping after the first step that records a problem. Desks keep what they read
 * earlier (an open zone page, a table list, an editor), so their saves often start from outdated
 * data. Beside the cloud, the run keeps its own expected state, which changes only after a save
 * has returned without an error.
 */
#include "tables_desks_run.h"

#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplans_controller.h"
#include "features/settings/tables/tables_controller.h"
#include "features/settings/tables/zone_schedule_rules.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "support/await_task.h"
#include "support/test_cloud.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

#include <memory>
#include <optional>

namespace tablesdesks {

namespace st = settings::tables;

namespace {

// Comes before the two document paths because they are built from it and initialisation within a
// file runs from top to bottom.
const base::BusinessPath kRunBiz = base::BusinessPath::parse(QStringLiteral("business_banja_luka/stolovi"));
const QString kRunPlans = kRunBiz.documentPath(QStringLiteral("floorplans/list_floorplans"));
const QString kRunTables = kRunBiz.documentPath(QStringLiteral("tables/tables_list"));
// Zones are chosen with pick(2), so this list needs at least two entries.
const QStringList kZoneIds{QStringLiteral("z_1"), QStringLiteral("z_2")};

// A floor element in its stored map form. The colour is cast to qint64 because 0xFFE8DCCB does not
// fit a signed 32-bit integer.
QVariantMap runFloor(const QString &id, double x, double y) {
    return {{"type", "floor"},    {"id", id},  {"x", x},     {"y", y},
            {"w", 60.0},          {"h", 60.0}, {"rot", 0.0}, {"color", qint64(0xFFE8DCCB)},
            {"material", "tiles"}};
}

// The name equals the id, the switch is on and there are no rules; seed() and the empty m_rules
// expect exactly this starting state.
QVariantMap runZone(const QString &id) {
    return {{"id", id},
            {"name", id},
            {"active", true},
            {"order", qint64(0)},
            {"schedule", QVariantMap{{"defaultFloorplanId", "fp_run"}, {"rules", QVariantList()}}},
            {"weeklySchedule", st::WeeklySchedule::defaultAllOpen().toMap()}};
}

// Turns an exception into its text so that a step can judge the failure itself. An empty string
// means the step succeeded.
QString attempt(const std::function<void()> &step) {
    try {
        step();
    } catch (...) {
        return platform::errorText(std::current_exception(), QStringLiteral("?"));
    }
    return {};
}

// Indexes maps by their "id" so that lists are compared without regard to order. If an id occurs
// twice, the later entry wins.
QHash<QString, QVariantMap> byId(const QVariantList &list) {
    QHash<QString, QVariantMap> out;
    for (const QVariant &v : list) out.insert(v.toMap().value("id").toString(), v.toMap());
    return out;
}

// One simulated workstation with its own client. The controllers are built from the client and the
// editor from plans, so the members are declared in that order and destroyed in reverse.
struct RunDesk {
    std::unique_ptr<docs::Firestore> client;
    std::unique_ptr<st::FloorplansController> plans;
    std::unique_ptr<st::TablesController> tables;
    std::unique_ptr<st::FloorplanEditorController> editor;
    // A zone schedule page open since an earlier step: the zone as it loaded, and the edit.
    std::optional<st::ZoneDocRepo> zoneBase;
    // Set and reset together with zoneBase, so zoneSave tests only this one before it reads both.
    std::optional<st::ZoneScheduleEdit> zoneEdit;
    // The table list as a screen read it earlier.
    QList<st::TableDef> tablesSeen;
};

// Holds the expected state next to the real cloud. Each successful action applies only its own
// change to that state, and check() compares the two.
class Run {
public:
    explicit Run(const RunOptions &options) : m_options(options), m_random(options.seed) {}

    RunResult go() {
        seed();
        // At least two desks are made, whatever the options say, since one desk alone could not
        // outdate another's reads.
        for (int i = 0; i < std::max(2, m_options.desks); ++i) m_desks.push_back(makeDesk(i));
        for (int step = 1; step <= m_options.steps && m_result.ok; ++step) {
            // Set before acting, because openEditor derives its time source from the step number.
            m_result.step = step;
            const int d = int(m_random.bounded(quint32(m_desks.size())));
            const QString line = act(*m_desks[size_t(d)], d, step);
            // The action's text goes in last, so a percent marker inside an error message is not
            // taken for a placeholder.
            m_result.log << QStringLiteral("%1 desk %2 %3").arg(step).arg(d).arg(line);
            // Runs even when the action already recorded a failure, so one step can report several
            // problems before the loop ends.
            check();
        }
        return m_result;
    }

private:
    // Writes the starting floorplan document and the matching expected state. It has to run before
    // the desks are made, as they bind to and load that document.
    void seed() {
        QVariantList elements;
        for (int i = 0; i < 4; ++i) {
            const QString id = QStringLiteral("e_%1").arg(i);
            // The four floors start at x = 100, 250, 400 and 550; at a width of 60 they do not
            // overlap.
            elements << runFloor(id, 100 + 150 * i, 100);
            // The expected element goes through the same read and write conversion that check()
            // applies to the stored ones, so both sides have the same form.
            m_elements.insert(
                id, st::elementsToMaps(st::readElements({elements.last()}, QSizeF(1200, 2000))).first().toMap());
        }
        QVariantMap plan{{"id", "fp_run"},
                         {"name", "Sala"},
                         {"type", "indoor"},
                         {"active", true},
                         {"world", QVariantMap{{"w", 1200.0}, {"h", 2000.0}, {"unit", "px"}}},
                         {"grid", QVariantMap{{"enabled", false}, {"cellPx", qint64(24)}, {"snapPx", qint64(12)}}},
                         {"elements", elements}};
        QVariantMap zones;
        for (const QString &z : kZoneIds) {
            zones.insert(z, runZone(z));
            m_zoneNames.insert(z, z);
            m_zoneActive.insert(z, true);
        }
        m_planName = QStringLiteral("Sala");
        // Only the floorplan document is seeded. The tables document may not exist until a table
        // is added, which is why check() accepts a read that finds nothing.
        m_cloud.seed(kRunPlans, {{"version", qint64(1)},
                                 {"floorplans", QVariantMap{{"fp_run", plan}}},
                                 {"zones", zones},
                                 {"schedule", QVariantMap{{"defaultFloorplanId", QVariant::fromValue(nullptr)},
                                                          {"rules", QVariantList()}}}});
    }

    std::unique_ptr<RunDesk> makeDesk(int index) {
        auto d = std::make_unique<RunDesk>();
        d->client = m_cloud.newClient();
        d->plans = std::make_unique<st::FloorplansController>(*d->client);
        d->plans->bind(kRunBiz);
        d->tables = std::make_unique<st::TablesController>(*d->client);
        // Each desk counts from its own base: desk 0 returns 1000001000, then 1000002000, while
        // desk 1 starts above 2000000000. The ranges would meet only after about a million calls.
        qint64 micros = 1000000000LL * (index + 1);
        d->tables->setMicrosSource([micros]() mutable { return micros += 1000; });
        testsupport::await(d->tables->bind(kRunBiz));
        // Comes last because the editor is built from the plans controller, which must already be
        // bound.
        openEditor(*d, index);
        return d;
    }

    // Replaces the desk's editor with a freshly loaded one. Unsaved edits go with the old editor,
    // and the expected state needs no correction because it never contained them.
    void openEditor(RunDesk &d, int index) {
        d.editor = std::make_unique<st::FloorplanEditorController>(QStringLiteral("fp_run"), *d.plans);
        // A new editor restarts its counter, so the step is part of the base to keep it from
        // repeating an earlier editor's values. Desk 1 reopening at step 7 starts at 2500070000,
        // and each step leaves room for 10000 values.
        qint64 micros = 1000000000LL * (index + 1) + 500000000LL + 10000LL * m_result.step;
        d.editor->setMicrosSource([micros]() mutable { return micros++; });
        testsupport::await(d.editor->load());
    }

    // Returns 0 to n - 1, and 0 when n is below 1. That 0 is no valid index into an empty list, so
    // callers test for empty lists first.
    int pick(int n) { return int(m_random.bounded(quint32(std::max(1, n)))); }

    // Performs one of twelve equally likely actions and returns its log text. Expected state is
    // updated after the awaited call, so a call that throws leaves it unchanged. Actions not
    // wrapped in attempt() let their exception end the whole run.
    QString act(RunDesk &d, int index, int step) {
        switch (pick(12)) {
        case 0: {
            // The step number makes each new name unique, so a lost rename cannot be hidden by an
            // equal older name.
            const QString z = kZoneIds.at(pick(2)), name = QStringLiteral("Zona %1").arg(step);
            testsupport::await(d.plans->renameZone(z, name));
            m_zoneNames.insert(z, name);
            ++m_result.saved;
            return QStringLiteral("rename-zone %1 %2").arg(z, name);
        }
        case 1: {
            const QString z = kZoneIds.at(pick(2));
            // The chosen value may equal the current one; that still counts as a save.
            const bool active = pick(2) == 0;
            testsupport::await(d.plans->setZoneActive(active, z));
            m_zoneActive.insert(z, active);
            ++m_result.saved;
            return QStringLiteral("switch-zone %1 %2").arg(z).arg(active);
        }
        case 2: {
            const QString z = kZoneIds.at(pick(2));
            for (const st::ZoneDocRepo &zone : testsupport::await(d.plans->getZones()))
                if (zone.id == z) {
                    // Keeps the zone as loaded beside the editable copy, since the later save
                    // needs both. Opening a zone discards an edit this desk had not saved.
                    d.zoneBase = zone;
                    d.zoneEdit.emplace(zone);
                }
            return QStringLiteral("open-zone %1").arg(z);
        }
        case 3: return zoneSave(d, step);
        case 4: {
            const QString name = QStringLiteral("Plan %1").arg(step);
            testsupport::await(d.plans->renameFloorplan(QStringLiteral("fp_run"), name));
            m_planName = name;
            // An open editor that saves its own rename later is a rename of its own; none do here.
            ++m_result.saved;
            return QStringLiteral("rename-plan %1").arg(name);
        }
        case 5: {
            st::TablesController::NewTable t{
                true, {}, QStringLiteral("Sala"), 20, 2, QStringLiteral("S%1").arg(step), st::TableShape::Square};
            QSet<QString> before;
            // The ids this desk knew beforehand help to single out the new row afterwards.
            for (const st::TableDef &def : d.tables->tables()) before.insert(def.id);
            testsupport::await(d.tables->addTable(t));
            const QVariantMap row = m_cloud.read(kRunTables)->fields.value("tablesById").toMap();
            // The new table's id is found by elimination: it is the row that is neither expected,
            // nor deleted, nor known to this desk before. This works because only one action runs
            // at a time.
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                if (!m_tables.contains(it.key()) && !m_deletedTables.contains(it.key()) && !before.contains(it.key()))
                    m_tables.insert(it.key(), it.value().toMap());
            ++m_result.saved;
            return QStringLiteral("add-table");
        }
        case 6: {
            // This copy stays as it is while other desks go on changing tables, so later edits and
            // deletes may start from old values.
            d.tablesSeen = d.tables->tables();
            return QStringLiteral("read-tables %1").arg(d.tablesSeen.size());
        }
        case 7: return tableEdit(d, step);
        case 8: {
            if (d.tablesSeen.isEmpty()) return QStringLiteral("delete-table none");
            // Taking the entry out stops this desk from choosing it again from the same list.
            // Another desk may still hold the table and delete it a second time, which the
            // bookkeeping below tolerates.
            const st::TableDef t = d.tablesSeen.takeAt(pick(int(d.tablesSeen.size())));
            testsupport::await(d.tables->deleteTable(t.id));
            m_tables.remove(t.id);
            m_deletedTables.insert(t.id);
            ++m_result.saved;
            return QStringLiteral("delete-table %1").arg(t.id);
        }
        case 9: return editorEdit(d);
        case 10: return editorSave(d);
        // Reached for the twelfth outcome, 11.
        default: openEditor(d, index); return QStringLiteral("reopen-editor");
        }
    }

    // Applies one rule change to the open zone page and saves it against the zone as it was
    // loaded, however many steps ago that was.
    QString zoneSave(RunDesk &d, int step) {
        if (!d.zoneEdit) return QStringLiteral("save-zone none open");
        const QList<st::FloorplanScheduleRule> rules = d.zoneEdit->rules();
        QString what;
        // A page that has rules removes one in a third of the cases; otherwise a rule is added.
        if (!rules.isEmpty() && pick(3) == 0) {
            const int i = pick(int(rules.size()));
            what = QStringLiteral("remove %1").arg(rules.at(i).id);
            d.zoneEdit->deleteRule(i);
        } else {
            // The step number keeps rule ids unique across desks and zones, so two desks never add
            // the same id.
            const QString id = QStringLiteral("r_%1").arg(step);
            d.zoneEdit->addRule({id, true, QStringLiteral("fp_run"), {qint64(1 + pick(7))}, 600, 900});
            what = QStringLiteral("add %1").arg(id);
        }
        // Both are copied out before the page is closed. It closes whether or not the save
        // succeeds, so the next save needs a new open-zone step.
        const st::ZoneDocRepo base = *d.zoneBase, ours = d.zoneEdit->zone();
        d.zoneBase.reset();
        d.zoneEdit.reset();
        std::optional<st::ZoneMerge> merged;
        const QString failure = attempt([&] { merged = testsupport::await(d.plans->saveZoneEdit(base, ours)); });
        if (!failure.isEmpty()) {
            m_result.problems << QStringLiteral("a zone save failed: ") + failure;
            m_result.ok = false;
            return QStringLiteral("save-zone %1 failed").arg(what);
        }
        // What this desk changed is what was told saved.
        const QHash<QString, QVariantMap> before = byId(base.schedule.value("rules").toList());
        const QHash<QString, QVariantMap> after = byId(ours.schedule.value("rules").toList());
        QHash<QString, QVariantMap> &known = m_rules[base.id];
        // Only rules absent from the loaded zone count as added here. If r_3 and r_5 were loaded
        // and r_9 was added, just r_9 is recorded; r_5 stays out even if another desk has deleted
        // it meanwhile.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()) && !m_deletedRules.contains(it.key())) known.insert(it.key(), it.value());
        // A rule that was loaded but is no longer in this desk's version was removed by this desk.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key())) {
                known.remove(it.key());
                m_deletedRules.insert(it.key());
            }
        ++m_result.saved;
        return QStringLiteral("save-zone %1 %2").arg(base.id, what);
    }

    // Changes one field of a table from the desk's earlier list. A refusal is acceptable only if
    // the table has been deleted in the meantime; any other failure is a problem.
    QString tableEdit(RunDesk &d, int step) {
        if (d.tablesSeen.isEmpty()) return QStringLiteral("edit-table none");
        const st::TableDef original = d.tablesSeen.at(pick(int(d.tablesSeen.size())));
        st::TableDef edited = original;
        QString field;
        switch (pick(3)) {
        case 0:
            edited.maxGuests = 20 + step;
            field = QStringLiteral("maxGuests");
            break;
        case 1:
            edited.numberLabel = QStringLiteral("N%1").arg(step);
            field = QStringLiteral("numberLabel");
            break;
        default:
            // Flips the value in the desk's old list, not the one in the cloud. Two such edits
            // from the same list entry therefore send the same value twice.
            edited.active = !original.active;
            field = QStringLiteral("active");
            break;
        }
        const QString failure = attempt([&] { testsupport::await(d.tables->updateTable(original, edited)); });
        const bool gone = m_deletedTables.contains(original.id);
        if (!failure.isEmpty()) {
            ++m_result.refused;
            if (!gone) {
                m_result.problems << QStringLiteral("editing table %1 failed: %2").arg(original.id, failure);
                m_result.ok = false;
            }
            return QStringLiteral("edit-table %1 %2 refused: %3").arg(original.id, field, failure);
        }
        // The opposite case is a problem as well: an edit reported as saved has nowhere to go once
        // its table is deleted.
        if (gone) {
            m_result.problems << QStringLiteral("editing the deleted table %1 was told saved").arg(original.id);
            m_result.ok = false;
        }
        // Records just the edited field, because the others come from an old read and must not
        // replace what other desks saved. The field name has to match a key written by toMap().
        m_tables[original.id].insert(field, edited.toMap().value(field));
        ++m_result.saved;
        return QStringLiteral("edit-table %1 %2").arg(original.id, field);
    }

    // Adds, resizes or deletes an element inside the editor only. The expected state follows
    // later, in editorSave.
    QString editorEdit(RunDesk &d) {
        st::FloorplanEditorController &e = *d.editor;
        const int n = int(e.elements().size());
        const int what = pick(3);
        if (what == 0 || n == 0) {
            // Gives x from 60 to 1080 and y from 300 to 1740, inside the 1200 by 2000 world and
            // below the seeded row.
            const QPointF at(60 + 60 * pick(18), 300 + 60 * pick(25));
            e.addFloorAreaAt(at, 0xFFE8DCCB, st::FloorMaterial::Grass);
            // Relies on the added element being the last in the list.
            const QString id = e.elements().back()->id;
            e.applyRectSizeFromUi(id, 48, 48, false);
            return QStringLiteral("editor-add %1").arg(id);
        }
        const st::EditorElement &target = *e.elements().at(size_t(pick(n)));
        // Copied because target refers to an element that the deletion below may destroy, while
        // the id is still needed for the log.
        const QString id = target.id;
        if (what == 1) {
            e.applyRectSizeFromUi(id, 24 + 12 * pick(8), 24 + 12 * pick(8), false);
            return QStringLiteral("editor-resize %1").arg(id);
        }
        e.setMode(st::EditorMode::Select);
        e.onTapWorld(target.position);
        // A tap may hit another element lying over this one, or nothing. Deletion goes ahead only
        // if exactly the intended element is selected.
        if (e.selectedIds() != QList<QString>{id}) {
            e.clearSelection();
            return QStringLiteral("editor-delete %1 not picked").arg(id);
        }
        e.deleteSelected();
        return QStringLiteral("editor-delete %1").arg(id);
    }

    // Saves the editor and works out from its base which elements this desk itself added, changed
    // or removed.
    QString editorSave(RunDesk &d) {
        st::FloorplanEditorController &e = *d.editor;
        if (!e.dirty()) return QStringLiteral("editor-save nothing");
        // The base and the sent elements are captured before saving, because the save may replace
        // what the editor holds.
        const QVariantList base = e.base().edited.value("elements").toList();
        const QVariantList sent = st::elementsToMaps(e.elements());
        const QString failure = attempt([&] { testsupport::await(e.saveNow()); });
        if (!failure.isEmpty()) {
            m_result.problems << QStringLiteral("an editor save failed: ") + failure;
            m_result.ok = false;
            return QStringLiteral("editor-save failed");
        }
        const QHash<QString, QVariantMap> was = byId(base), now = byId(sent);
        // Elements equal to the base are skipped: if this desk resized e_1 while another saved a
        // new e_0, only e_1 is updated here. When two desks change the same element, the later
        // save becomes the expected one.
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (m_deletedElements.contains(it.key())) continue;  // deleted elsewhere: stays deleted
            if (!was.contains(it.key()) || was.value(it.key()) != it.value()) m_elements.insert(it.key(), it.value());
        }
        for (auto it = was.cbegin(); it != was.cend(); ++it)
            if (!now.contains(it.key())) {
                m_elements.remove(it.key());
                m_deletedElements.insert(it.key());
            }
        ++m_result.saved;
        return QStringLiteral("editor-save %1").arg(e.notice() ? QStringLiteral("merged") : QStringLiteral("plain"));
    }

    // Records the problem and lets the current check continue; the loop in go() then stops after
    // this step.
    void problem(const QString &text) {
        m_result.problems << text;
        m_result.ok = false;
    }

    // Reads the documents straight from the cloud, not through a desk, so a desk's outdated view
    // cannot affect the result. Expected items must be present and deleted ones absent; unknown
    // extra items are not reported.
    void check() {
        const QVariantMap plans = m_cloud.read(kRunPlans)->fields;
        const QVariantMap zones = plans.value("zones").toMap();
        for (const QString &z : kZoneIds) {
            const QVariantMap zone = zones.value(z).toMap();
            if (zone.value("name").toString() != m_zoneNames.value(z))
                problem(QStringLiteral("zone %1 is named %2, told %3")
                            .arg(z, zone.value("name").toString(), m_zoneNames.value(z)));
            if (zone.value("active").toBool() != m_zoneActive.value(z))
                problem(QStringLiteral("zone %1's switch is not as told saved").arg(z));
            const QHash<QString, QVariantMap> rules = byId(zone.value("schedule").toMap().value("rules").toList());
            const QHash<QString, QVariantMap> known = m_rules.value(z);
            // Rules are checked for presence alone, whereas elements and tables are also compared
            // by content.
            for (auto it = known.cbegin(); it != known.cend(); ++it)
                if (!rules.contains(it.key())) problem(QStringLiteral("rule %1 of %2 is missing").arg(it.key(), z));
            for (auto it = rules.cbegin(); it != rules.cend(); ++it)
                if (m_deletedRules.contains(it.key()))
                    problem(QStringLiteral("deleted rule %1 came back").arg(it.key()));
        }
        const QVariantMap plan = plans.value("floorplans").toMap().value("fp_run").toMap();
        if (plan.value("name").toString() != m_planName) problem(QStringLiteral("the plan's rename was lost"));
        // Uses the same conversion and world size as seed(), so stored and expected elements are
        // comparable.
        const QHash<QString, QVariantMap> elements =
            byId(st::elementsToMaps(st::readElements(plan.value("elements").toList(), QSizeF(1200, 2000))));
        for (auto it = m_elements.cbegin(); it != m_elements.cend(); ++it) {
            if (!elements.contains(it.key())) problem(QStringLiteral("element %1 is missing").arg(it.key()));
            else if (st::canonicalJson(elements.value(it.key())) != st::canonicalJson(it.value()))
                problem(QStringLiteral("element %1 is not as told saved").arg(it.key()));
        }
        for (auto it = elements.cbegin(); it != elements.cend(); ++it)
            if (m_deletedElements.contains(it.key()))
                problem(QStringLiteral("deleted element %1 came back").arg(it.key()));
        const auto tablesDoc = m_cloud.read(kRunTables);
        const QVariantMap tables = tablesDoc ? tablesDoc->fields.value("tablesById").toMap() : QVariantMap();
        for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it) {
            // An absent row converts to an empty map, so missing and empty rows are treated alike.
            const QVariantMap row = tables.value(it.key()).toMap();
            if (row.isEmpty()) {
                problem(QStringLiteral("table %1 is missing").arg(it.key()));
                continue;
            }
            const QVariantMap told = it.value();
            // Goes through the expected fields only; further fields in the stored row are ignored.
            for (auto f = told.cbegin(); f != told.cend(); ++f)
                if (row.value(f.key()) != f.value())
                    problem(QStringLiteral("table %1's %2 is not as told saved").arg(it.key(), f.key()));
        }
        for (const QString &id : m_deletedTables)
            if (tables.contains(id)) problem(QStringLiteral("deleted table %1 came back").arg(id));
    }

    RunOptions m_options;
    // The source of every random choice in the run, so a seed repeats its sequence. Adding or
    // removing a draw shifts all later choices for existing seeds.
    QRandomGenerator m_random;
    // Declared before the desks so that it is destroyed after them and their clients.
    testsupport::TestCloud m_cloud;
    std::vector<std::unique_ptr<RunDesk>> m_desks;
    RunResult m_result;
    QHash<QString, QString> m_zoneNames;
    QHash<QString, bool> m_zoneActive;
    // Expected rules by zone id, then by rule id.
    QHash<QString, QHash<QString, QVariantMap>> m_rules;
    // One set serves both zones because rule ids are unique across the run. Like the other deleted
    // sets it only grows, so a return is noticed at any later step.
    QSet<QString> m_deletedRules;
    QString m_planName;
    QHash<QString, QVariantMap> m_elements;
    QSet<QString> m_deletedElements;
    // Expected fields by table id: the row as first stored, with each saved edit laid over it.
    QHash<QString, QVariantMap> m_tables;
    QSet<QString> m_deletedTables;
};

}  // namespace

// The caller passes the seed in so that the printed text is enough to repeat the run.
QString RunResult::report(quint32 seed) const {
    // Problems and log are filled in by one two-argument call, so percent markers inside the
    // problem texts are not replaced by the log.
    return QStringLiteral("seed %1 failed after step %2:\n  %3\nsteps:\n  %4")
        .arg(seed)
        .arg(step)
        .arg(problems.join(QStringLiteral("\n  ")), log.join(QStringLiteral("\n  ")));
}

// Each call gets its own cloud and desks, so runs share no state, and the result is copied out
// before they are destroyed.
RunResult runTablesDesks(const RunOptions &options) { return Run(options).go(); }

}  // namespace tablesdesks
