/*
 * Keeps the state of a reservation sheet and turns it into a draft. Catalog data passes through
 * parseServices, whose nested parsers build the segments, questions and answers of each pick;
 * taps, questionnaire answers and duration edits then change m_selected, which holds copies of
 * picks found by id. A tap that opens a questionnaire changes nothing yet: the caller hands the
 * working pick and the answers to applyQuestionnaireAnswers. Changes to the state are announced
 * through notifyListeners, while totals, labels and validity are worked out from the current
 * fields on each call. The path ends in confirm, which yields a draft only if canSave holds. The
 * free functions at the end match searches and format display lines.
 */
#include "features/calendar/manual/manual_reserve_sheet_state.h"

#include "shared/base/value_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calendar {

namespace detail {

namespace {

// A value that cannot be read as a number becomes 0. The clamp comes before the cast, so a number
// too large for int is pinned to the limit (5000000000 gives 2147483647) instead of being changed
// by the narrowing.
int truncatedOrZero(const QVariant &v) {
    const auto n = base::truncatedNumber(v);
    if (!n) return 0;
    return static_cast<int>(std::clamp<qint64>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Compares names only, so under the stable sort in confirm services with the same name keep the
// order in which they were chosen.
bool byLowerName(const ServicePick &a, const ServicePick &b) { return a.name.toLower() < b.name.toLower(); }

QString joinDot(const QStringList &parts) { return parts.join(QStringLiteral(" • ")); }

}  // namespace

ManualReserveSheetState::ManualReserveSheetState(ManualReserveSheetConfig config, QObject *parent)
    : ChangeNotifier(parent), m_config(std::move(config)) {
    // Ids stay unique in m_selected: a repeated id overwrites the earlier entry in its place, so
    // A, B, A' becomes A', B. The other methods rely on this, since indexOf stops at the first
    // match and a removal takes out one entry.
    for (const ServicePick &p : m_config.options.initialSelectedServices) {
        const qsizetype at = indexOf(p.id);
        if (at >= 0) m_selected[at] = p;
        else m_selected.append(p);
    }
}

QString ManualReserveSheetState::title() const {
    // A title that is set wins even when it is an empty string; only an absent one leads to the
    // default text.
    if (m_config.options.title) return *m_config.options.title;
    return m_config.english ? QStringLiteral("Manual reservation") : QString::fromUtf8("Ručna rezervacija");
}

QString ManualReserveSheetState::subtitle() const {
    return m_config.english ? QStringLiteral("Choose services, client, and a note for the reservation.")
                            : QStringLiteral("Odaberi usluge, klijenta i napomenu za rezervaciju.");
}

// ---- the catalog ------------------------------------------------------------------------------

QString ManualReserveSheetState::localizedText(const QString &tag, const QVariant &localized, const QString &fallback) {
    // Tries the full tag in lower case, then the part before the first dash: "sr-Latn" looks up
    // "sr-latn" and then "sr". The map's keys must therefore be lower case to be found. Without a
    // dash both keys are the same and the second lookup changes nothing. A blank translation
    // counts as absent.
    if (const auto map = base::asMap(localized)) {
        const QString first = tag.trimmed().toLower();
        const qsizetype dash = first.indexOf(QLatin1Char('-'));
        const QString second = dash < 0 ? first : first.left(dash);
        for (const QString &key : {first, second}) {
            const QString value = base::textForm(map->value(key)).trimmed();
            if (!value.isEmpty()) return value;
        }
    }
    const QString trimmed = fallback.trimmed();
    // A fallback made only of spaces comes back as it was given, not trimmed.
    return trimmed.isEmpty() ? fallback : trimmed;
}

QList<ServiceSegmentPick> ManualReserveSheetState::parseSegments(const QVariant &value) {
    QList<ServiceSegmentPick> out;
    const auto list = base::asList(value);
    if (!list) return out;
    for (const QVariant &element : *list) {
        const auto m = base::asMap(element);
        // Elements that are not maps are skipped, so one malformed entry does not cost the rest of
        // the list.
        if (!m) continue;
        ServiceSegmentPick s;
        const QVariant kind = m->value(QStringLiteral("kind"));
        const QString k = base::isNone(kind) ? QStringLiteral("active") : base::textForm(kind).trimmed().toLower();
        // Only two kinds leave this parser: anything other than "passive", including a missing or
        // unknown kind, becomes "active".
        s.kind = k == QLatin1String("passive") ? QStringLiteral("passive") : QStringLiteral("active");
        s.id = base::textForm(m->value(QStringLiteral("id")));
        s.name = base::textForm(m->value(QStringLiteral("name")));
        s.durationMin = truncatedOrZero(m->value(QStringLiteral("durationMin")));
        s.position = truncatedOrZero(m->value(QStringLiteral("position")));
        const QVariant active = m->value(QStringLiteral("isActive"));
        // Inactive segments stay in the list with their flag cleared; they are not dropped here. A
        // missing or non-boolean value counts as active.
        s.isActive = base::isBool(active) ? active.toBool() : true;
        out.append(s);
    }
    // Segments with equal positions keep their order from the data. A missing position was read as
    // 0, so such a segment sorts ahead of those with positive positions.
    std::stable_sort(out.begin(), out.end(),
                     [](const ServiceSegmentPick &a, const ServiceSegmentPick &b) { return a.position < b.position; });
    return out;
}

QList<ServiceQuestionAnswerPick> ManualReserveSheetState::parseQuestionAnswers(const QVariant &value,
                                                                               const QString &tag) {
    QList<ServiceQuestionAnswerPick> out;
    const auto list = base::asList(value);
    if (!list) return out;
    for (const QVariant &element : *list) {
        const auto m = base::asMap(element);
        if (!m) continue;
        ServiceQuestionAnswerPick a;
        a.answerId = base::textForm(m->value(QStringLiteral("id"))).trimmed();
        a.answer = localizedText(tag, m->value(QStringLiteral("textLocalized")),
                                 base::textForm(m->value(QStringLiteral("text"))));
        // An answer needs both an id, by which a selection refers to it, and a text to show;
        // without either it is dropped.
        if (a.answerId.isEmpty() || a.answer.isEmpty()) continue;
        a.extraDurationMin = truncatedOrZero(m->value(QStringLiteral("extraDurationMin")));
        const QVariant price = m->value(QStringLiteral("extraPrice"));
        // The finite check keeps NaN and infinity out of the price sums. Negative extras are let
        // through, and answerEffectLabels shows them with their minus sign.
        a.extraPrice = base::isNumber(price) && std::isfinite(price.toDouble()) ? price.toDouble() : 0.0;
        const QVariant target = m->value(QStringLiteral("targetSegmentId"));
        if (base::isText(target)) a.targetSegmentId = target.toString().trimmed();
        out.append(a);
    }
    return out;
}

QList<ServiceQuestionPick> ManualReserveSheetState::parseQuestions(const QVariant &value, const QString &tag) {
    QList<ServiceQuestionPick> out;
    const auto list = base::asList(value);
    if (!list) return out;
    for (const QVariant &element : *list) {
        const auto m = base::asMap(element);
        if (!m) continue;
        ServiceQuestionPick q;
        // Answers are parsed before the question is judged, because a question left with no usable
        // answer is dropped below.
        q.answers = parseQuestionAnswers(m->value(QStringLiteral("answers")), tag);
        q.questionId = base::textForm(m->value(QStringLiteral("id"))).trimmed();
        q.question = localizedText(tag, m->value(QStringLiteral("textLocalized")),
                                   base::textForm(m->value(QStringLiteral("text"))));
        if (q.questionId.isEmpty() || q.question.isEmpty() || q.answers.isEmpty()) continue;
        // The two flags have opposite defaults: a question is visible unless explicitly switched
        // off, and takes a single answer unless multiple answers are explicitly allowed.
        q.questionVisible = !base::isFalse(m->value(QStringLiteral("questionVisible")));
        q.allowMultiple = base::isTrue(m->value(QStringLiteral("allowMultiple")));
        out.append(q);
    }
    return out;
}

QList<ServicePick> ManualReserveSheetState::parseServices(const QVariantMap &data) const {
    const QString tag = m_config.localeTag;

    // Capacities by equipment id are gathered first, because each service below looks up its
    // equipment in this map.
    QMap<QString, int> capacities;
    if (const auto items = base::asMap(base::firstNonNull(data, {"equipment", "pribor", "resources"}))) {
        for (auto it = items->cbegin(); it != items->cend(); ++it) {
            const auto item = base::asMap(it.value());
            if (!item) continue;
            // Inactive equipment never enters the map, so services that refer to it lose that
            // reference in the lookup below.
            if (base::isFalse(item->value(QStringLiteral("isActive")))) continue;
            const auto cap = base::truncatedNumber(item->value(QStringLiteral("capacity")));
            // Capacity is held within 1 to 999: a missing value or 0 gives 1, and 5000 gives 999.
            capacities.insert(it.key(), static_cast<int>(std::clamp<qint64>(cap.value_or(1), 1, 999)));
        }
    }

    QList<ServicePick> out;
    const auto services = base::asMap(data.value(QStringLiteral("services")));
    if (!services) return out;
    for (auto it = services->cbegin(); it != services->cend(); ++it) {
        const auto m = base::asMap(it.value());
        if (!m) continue;
        if (base::isFalse(m->value(QStringLiteral("isActive")))) continue;
        ServicePick p;
        const QVariant id = m->value(QStringLiteral("id"));
        // A service without its own id takes its key in the services map, which also stands in for
        // a missing name below.
        p.id = base::isNone(id) ? it.key() : base::textForm(id);
        const QVariant name = m->value(QStringLiteral("name"));
        p.name = localizedText(tag, m->value(QStringLiteral("nameLocalized")),
                               base::isNone(name) ? it.key() : base::textForm(name));
        p.categoryId = base::textForm(m->value(QStringLiteral("categoryId")));
        p.categoryName = localizedText(tag, m->value(QStringLiteral("categoryNameLocalized")),
                                       base::textForm(m->value(QStringLiteral("categoryName"))));
        p.durationMin = truncatedOrZero(m->value(QStringLiteral("durationMin")));
        // A catalog price may have cents (17.5); the reservation keeps whole units, so the
        // pick rounds once, after its answers' extras, rather than dropping the cents.
        const QVariant price = m->value(QStringLiteral("price"));
        if (base::isNumber(price) && std::isfinite(price.toDouble())) {
            p.catalogPrice = price.toDouble();
            p.price = booking::roundedPrice(*p.catalogPrice);
        } else {
            // Here catalogPrice stays unset, and the price becomes whatever whole number can be
            // read from the value, or 0.
            p.price = truncatedOrZero(price);
        }
        // With the option off no catalog pick is marked dual, so the rule that a dual service
        // stands alone does not touch it. Either spelling of the key is accepted.
        p.dualEmployee =
            m_config.options.dualEmployeeEnabled && (base::isTrue(m->value(QStringLiteral("dualEmployee"))) ||
                                                     base::isTrue(m->value(QStringLiteral("dual_employee"))));
        p.segmentedEnabled = base::isTrue(m->value(QStringLiteral("segmentedEnabled")));
        p.segments = parseSegments(m->value(QStringLiteral("segments")));
        p.questions = parseQuestions(m->value(QStringLiteral("questionnaire")), tag);
        p.affectsDuration = !base::isFalse(m->value(QStringLiteral("affectsDuration")));
        if (const auto ids = base::asList(base::firstNonNull(*m, {"equipmentIds", "priborIds", "resourceIds"}))) {
            for (const QVariant &e : *ids) {
                const QString eid = base::textForm(e).trimmed();
                // Ids without a known capacity are left out. The container is keyed by id, so
                // equipment listed twice for a service is held once.
                if (!eid.isEmpty() && capacities.contains(eid)) p.equipment.insert(eid, capacities.value(eid));
            }
        }
        out.append(p);
    }
    // Names are compared without regard to case, then the shorter duration comes first: two
    // services named "Cut" of 30 and 45 minutes appear in that order.
    std::stable_sort(out.begin(), out.end(), [](const ServicePick &a, const ServicePick &b) {
        const QString la = a.name.toLower();
        const QString lb = b.name.toLower();
        if (la != lb) return la < lb;
        return a.durationMin < b.durationMin;
    });
    return out;
}

std::optional<QList<ServicePick>> ManualReserveSheetState::syncSelectedServicesWithCatalog(
    const QList<ServicePick> &catalog) const {
    // An empty catalog means nothing to compare with, so the selection is left alone instead of
    // being treated as outdated.
    if (m_selected.isEmpty() || catalog.isEmpty()) return std::nullopt;
    bool changed = false;
    QList<ServicePick> refreshed;
    for (const ServicePick &sel : m_selected) {
        const auto found =
            std::find_if(catalog.cbegin(), catalog.cend(), [&sel](const ServicePick &c) { return c.id == sel.id; });
        if (found == catalog.cend()) {
            // A chosen service that is no longer in the catalog stays as it was; syncing never
            // removes an entry.
            refreshed.append(sel);
            continue;
        }
        // The order matters: the catalog entry takes over the choice of whether it counts towards
        // the duration, the earlier answers are applied to it again, and the selected minutes are
        // put back last. Set any earlier, they could be overwritten when the answers are applied,
        // and a duration entered through applyEditedDuration would be lost.
        const ServicePick base = found->copyWith({.affectsDuration = sel.affectsDuration});
        const ServicePick next = booking::resolvedServicePick(base, sel.selectedAnswerIdsByQuestion)
                                     .copyWith({.durationMin = sel.durationMin});
        // Only these three differences trigger a refresh, and questions and equipment are compared
        // by count alone. A renamed service does not cause one by itself, but once any entry does,
        // every entry found in the catalog is renewed, name included.
        if (next.price != sel.price || next.questions.size() != sel.questions.size() ||
            next.equipment.size() != sel.equipment.size())
            changed = true;
        refreshed.append(next);
    }
    if (!changed) return std::nullopt;
    return refreshed;
}

// Replaces the list as a whole without merging, so the argument has to be derived from the current
// selection.
void ManualReserveSheetState::applySyncedSelection(const QList<ServicePick> &selection) {
    m_selected = selection;
    notifyListeners();
}

qsizetype ManualReserveSheetState::indexOf(const QString &id) const {
    for (qsizetype i = 0; i < m_selected.size(); ++i) {
        if (m_selected.at(i).id == id) return i;
    }
    return -1;
}

QSet<QString> ManualReserveSheetState::selectedIds() const {
    QSet<QString> ids;
    for (const ServicePick &p : m_selected) ids.insert(p.id);
    return ids;
}

std::optional<ServicePick> ManualReserveSheetState::selectedPick(const QString &id) const {
    const qsizetype at = indexOf(id);
    if (at < 0) return std::nullopt;
    return m_selected.at(at);
}

// The outcome tells the caller what to do next. Refused and OpenQuestionnaire leave the selection
// untouched and send no notification; only Toggled has already changed it.
ServiceTapOutcome ManualReserveSheetState::handleServiceTap(const ServicePick &pick) {
    ServiceTapOutcome outcome;
    const qsizetype at = indexOf(pick.id);
    if (at < 0) {
        const bool anyDualSelected =
            std::any_of(m_selected.cbegin(), m_selected.cend(), [](const ServicePick &p) { return p.dualEmployee; });
        // Tested only for a service not yet chosen, so a chosen dual service can still be tapped
        // off. With a dual service selected, tapping an ordinary one is refused; with an ordinary
        // one selected, tapping a dual one is refused.
        if ((pick.dualEmployee && !m_selected.isEmpty()) || (!pick.dualEmployee && anyDualSelected)) {
            outcome.kind = ServiceTapOutcome::Kind::Refused;
            outcome.snackText = QStringLiteral("Dualna usluga mora se rezervisati zasebno.");
            return outcome;
        }
    }
    ServicePick working = pick;
    // The tapped pick comes from the caller and may lack earlier answers, so those of the selected
    // entry are carried over.
    if (at >= 0)
        working = pick.copyWith({.selectedAnswerIdsByQuestion = m_selected.at(at).selectedAnswerIdsByQuestion});
    // A service with a questionnaire is not toggled off by a second tap: its questions open again
    // with the earlier answers. Taking it out goes through removeSelectedService.
    if (working.hasQuestionnaire()) {
        outcome.kind = ServiceTapOutcome::Kind::OpenQuestionnaire;
        outcome.workingPick = working;
        outcome.answersSoFar =
            at >= 0 ? m_selected.at(at).selectedAnswerIdsByQuestion : working.selectedAnswerIdsByQuestion;
        return outcome;
    }
    outcome.kind = ServiceTapOutcome::Kind::Toggled;
    if (at >= 0) m_selected.removeAt(at);
    else m_selected.append(pick);
    notifyListeners();
    return outcome;
}

void ManualReserveSheetState::applyQuestionnaireAnswers(const ServicePick &workingPick,
                                                        const QMap<QString, QStringList> &answers) {
    const ServicePick resolved = booking::resolvedServicePick(workingPick, answers);
    // Answering again replaces the entry in place and keeps its position; the first time, the
    // service is appended and only then becomes selected.
    const qsizetype at = indexOf(workingPick.id);
    if (at >= 0) m_selected[at] = resolved;
    else m_selected.append(resolved);
    notifyListeners();
}

void ManualReserveSheetState::removeSelectedService(const QString &id) {
    const qsizetype at = indexOf(id);
    // An unknown id changes nothing, so listeners are not notified either.
    if (at < 0) return;
    m_selected.removeAt(at);
    notifyListeners();
}

void ManualReserveSheetState::toggleServiceAffectsDuration(const QString &id, bool value) {
    const qsizetype at = indexOf(id);
    if (at < 0) return;
    m_selected[at] = m_selected.at(at).copyWith({.affectsDuration = value});
    notifyListeners();
}

void ManualReserveSheetState::applyEditedDuration(const ServicePick &pick, int minutes) {
    const qsizetype at = indexOf(pick.id);
    // Built from the pick passed in, not from the stored entry, so that pick's other values
    // replace the stored ones too. Counting towards the duration is switched on, as otherwise the
    // new minutes would be missing from totalDuration.
    const ServicePick edited = pick.copyWith({.durationMin = minutes, .affectsDuration = true});
    if (at >= 0) m_selected[at] = edited;
    else m_selected.append(edited);
    notifyListeners();
}

int ManualReserveSheetState::totalDuration() const {
    int sum = 0;
    for (const ServicePick &p : m_selected) {
        // A service that does not affect the duration is left out here but still counts in
        // totalPrice: 30 minutes counted and 45 not counted give 30.
        if (p.affectsDuration) sum += p.durationMin;
    }
    return sum;
}

double ManualReserveSheetState::totalPrice() const {
    double sum = 0;
    for (const ServicePick &p : m_selected) sum += p.price;
    return sum;
}

// ---- tabs, client and fields ------------------------------------------------------------------

void ManualReserveSheetState::setTab(int tab) {
    m_tab = tab;
    notifyListeners();
}

void ManualReserveSheetState::setClientMode(int mode) {
    m_clientMode = mode;
    // Leaving the existing-client mode forgets the chosen client, so coming back requires a new
    // choice. The new-client fields are kept.
    if (mode != ExistingClient) m_selectedExistingClient.reset();
    notifyListeners();
}

void ManualReserveSheetState::selectExistingClient(const ExistingClientPick &client) {
    // Does not switch the mode; the stored client is used only while the mode is ExistingClient.
    m_selectedExistingClient = client;
    notifyListeners();
}

void ManualReserveSheetState::onFormChanged() { notifyListeners(); }

void ManualReserveSheetState::setNoteText(const QString &text) {
    m_note = text;
    onFormChanged();
}

void ManualReserveSheetState::setClientSearchText(const QString &text) {
    m_clientSearch = text;
    onFormChanged();
}

void ManualReserveSheetState::setServiceSearchText(const QString &text) {
    m_serviceSearch = text;
    onFormChanged();
}

void ManualReserveSheetState::setNewClientPhone(const QString &text) {
    m_newPhone = text;
    onFormChanged();
}

void ManualReserveSheetState::setNewClientName(const QString &text) {
    // The name is stored before the placeholder is worked out, since the address is derived from
    // the new name.
    m_newName = text;
    if (m_autoEmailEnabled) {
        const QString placeholder = booking::zentavoEmailForClientName(m_newName);
        if (m_newEmail != placeholder) {
            // The flag marks the nested call as automatic. Without it setNewClientEmail would
            // judge the text as typed input and notify, and one change of the name would then be
            // announced twice.
            m_applyingAutoEmail = true;
            setNewClientEmail(placeholder);
            m_applyingAutoEmail = false;
        }
    }
    notifyListeners();
}

void ManualReserveSheetState::setNewClientEmail(const QString &text) {
    m_newEmail = text;
    if (!m_applyingAutoEmail) {
        const QString typed = text.trimmed().toLower();
        // Emptying the field resumes following, but the field stays empty until the name next
        // changes. Typing any other address stops later name changes from overwriting it.
        m_autoEmailEnabled = typed.isEmpty() || typed == booking::zentavoEmailForClientName(m_newName);
        notifyListeners();
    }
}

bool ManualReserveSheetState::isValidEmail(const QString &text) {
    const QString t = text.trimmed();
    // Asks only that both characters occur somewhere; their order and surroundings are not
    // examined.
    return !t.isEmpty() && t.contains(QLatin1Char('@')) && t.contains(QLatin1Char('.'));
}

bool ManualReserveSheetState::newClientValid() const {
    // The other modes do not use these fields, so they pass regardless of what was typed. The
    // phone is optional and is not checked.
    if (m_clientMode != NewClient) return true;
    return !m_newName.trimmed().isEmpty() && isValidEmail(m_newEmail);
}

ClientPick ManualReserveSheetState::buildClientPickOrGuest() const {
    if (m_clientMode == ExistingClient) {
        if (m_selectedExistingClient) return *m_selectedExistingClient;
        // Existing-client mode without a chosen client produces a guest. canSave rules this out
        // when guests are not allowed.
        return booking::GuestPick{};
    }
    if (m_clientMode == Guest) return booking::GuestPick{};
    const QString name = m_newName.trimmed();
    const QString phone = m_newPhone.trimmed();
    const QString email = m_newEmail.trimmed().toLower();
    // Incomplete new-client data also yields a guest. confirm does not get here in that state,
    // because canSave rejects it first; the check matters when this method is called directly.
    if (name.isEmpty() || !isValidEmail(email)) return booking::GuestPick{};
    return booking::NewClientPick{name, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone), email};
}

bool ManualReserveSheetState::canSave() const {
    if (m_selected.isEmpty()) return false;
    // In services-only mode the client is irrelevant, so only the selection is checked.
    if (!m_config.options.servicesOnly) {
        if (m_clientMode == NewClient) {
            if (!newClientValid()) return false;
        } else if (m_config.options.noGuestEnabled) {
            // Reached in the existing-client and guest modes: with guests disallowed, a client
            // must actually have been picked.
            if (m_clientMode != ExistingClient || !m_selectedExistingClient) return false;
        }
    }
    const auto duals =
        std::count_if(m_selected.cbegin(), m_selected.cend(), [](const ServicePick &p) { return p.dualEmployee; });
    // A dual service must be the only one selected. handleServiceTap refuses mixed choices, but
    // the initial selection and the methods that write entries directly do not check this, so it
    // is enforced again before saving.
    return duals == 0 || (duals == 1 && m_selected.size() == 1);
}

bool ManualReserveSheetState::shouldRequestGeneratedTimes() const {
    // canSave and the size check come before first(), which must not be called on an empty list.
    return m_config.segmentedServicesEnabled && canSave() && m_selected.size() == 1 && m_selected.first().isSegmented();
}

QString ManualReserveSheetState::primaryLabel() const {
    // The step that leads on to generated times takes precedence, so it also sets the label in
    // services-only mode.
    if (shouldRequestGeneratedTimes()) return QStringLiteral("Dalje");
    if (m_config.options.servicesOnly) return QString::fromUtf8("Sačuvaj usluge");
    return m_config.english ? QStringLiteral("Save") : QString::fromUtf8("Sačuvaj");
}

std::optional<ManualReserveDraft> ManualReserveSheetState::confirm() const {
    if (!canSave()) return std::nullopt;
    ManualReserveDraft draft;
    draft.services = m_selected;
    // Sorts the draft's own list; m_selected keeps the order of choosing that the sheet shows.
    std::stable_sort(draft.services.begin(), draft.services.end(), byLowerName);
    const bool servicesOnly = m_config.options.servicesOnly;
    // Services-only mode discards any client and note entered and fills in a guest and an empty
    // note.
    draft.client = servicesOnly ? ClientPick(booking::GuestPick{}) : buildClientPickOrGuest();
    draft.note = servicesOnly ? QString() : m_note.trimmed();
    draft.requestGeneratedTimes = shouldRequestGeneratedTimes();
    return draft;
}

// ---- searches and labels ----------------------------------------------------------------------

bool serviceMatchesSearch(const ServicePick &pick, const QString &query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    // The fields are joined into one text and the query must occur in it as a single run. Name
    // "Haircut" with category "Men" matches "haircut men" but not "men haircut". Question and
    // answer texts are searched too.
    QStringList parts{pick.name, pick.categoryName};
    for (const ServiceQuestionPick &question : pick.questions) parts.append(question.question);
    for (const ServiceQuestionPick &question : pick.questions) {
        for (const ServiceQuestionAnswerPick &a : question.answers) parts.append(a.answer);
    }
    return parts.join(QLatin1Char(' ')).toLower().contains(q);
}

bool clientMatchesSearch(const ExistingClientPick &client, const QString &query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return true;
    // Absent fields join as empty strings, and a blank query has already matched every client
    // above.
    const QStringList parts{client.name, client.email.value_or(QString()), client.phone.value_or(QString()),
                            client.tag.value_or(QString())};
    return parts.join(QLatin1Char(' ')).toLower().contains(q);
}

QString formatKm(double price) { return QString::number(price, 'f', 2) + QStringLiteral(" KM"); }

QString summaryPillText(int durationMin, double price) {
    QStringList parts;
    // Zero values are left out together with their separator: 45 and 20 give "45 min • 20.00 KM",
    // 0 and 20 give "20.00 KM", and two zeros give an empty string.
    if (durationMin > 0) parts.append(QString::number(durationMin) + QStringLiteral(" min"));
    if (price > 0) parts.append(formatKm(price));
    return joinDot(parts);
}

QString serviceTileLine(const ServicePick &pick) {
    QStringList parts;
    const QString category = pick.categoryName.trimmed();
    if (!category.isEmpty()) parts.append(category);
    if (pick.durationMin > 0) parts.append(QString::number(pick.durationMin) + QStringLiteral(" min"));
    if (pick.price > 0) parts.append(formatKm(pick.price));
    return joinDot(parts);
}

QString selectedChipLine(const ServicePick &pick) { return summaryPillText(pick.durationMin, pick.price); }

QStringList answerEffectLabels(const ServiceQuestionAnswerPick &answer) {
    QStringList out;
    if (answer.extraDurationMin != 0) {
        const QString n = QString::number(answer.extraDurationMin);
        // Only the plus sign is added by hand, as a negative number already carries its minus: 15
        // gives "+15 min" and -5 gives "-5 min".
        out.append((answer.extraDurationMin > 0 ? QStringLiteral("+") + n : n) + QStringLiteral(" min"));
    }
    if (answer.extraPrice != 0) {
        const double p = answer.extraPrice;
        // Whole amounts are shown without decimals and others with two: 5 gives "+5 KM" and 2.5
        // gives "+2.50 KM".
        const QString amount =
            p == std::floor(p) ? QString::number(static_cast<qint64>(p)) : QString::number(p, 'f', 2);
        out.append((p > 0 ? QStringLiteral("+") + amount : amount) + QStringLiteral(" KM"));
    }
    return out;
}

QString clientRowLine(const ExistingClientPick &client) {
    QStringList parts;
    for (const auto &part : {client.email, client.phone, client.tag}) {
        const QString t = part.value_or(QString()).trimmed();
        // Missing or blank details are skipped, so no separator is left dangling; a client with
        // none of the three gives an empty line.
        if (!t.isEmpty()) parts.append(t);
    }
    return joinDot(parts);
}

}  // namespace detail

}  // namespace calendar
