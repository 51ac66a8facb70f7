/*
 * Computes segment lengths and plans on plain values, without storing or showing anything. The
 * step is derived from the reservation's data, segmentLengthRange turns a step into limits, and
 * the preview returns a changed copy of the items.
 */
#include "features/calendar/details/segment_plan_editor.h"

#include "shared/base/value_readers.h"

#include <QtCore/QSet>

#include <algorithm>
#include <numeric>

namespace calendar {

namespace {

constexpr int kMaxSegmentMin = 720;

}  // namespace

int inferSegmentEditPeriodMin(const QVariantMap &data, const QList<SegmentPlanEditorItem> &items) {
    qint64 g = 0;
    const auto add = [&g](qint64 v) {
        // gcd(0, v) is v, so the first positive value seeds g. The values 30, 45 and 20 bring it
        // to 30, 15 and then 5.
        if (v > 0) g = std::gcd(g, v);
    };
    for (const char *key : {"periodMin", "slotPeriodMin", "snapMinutes"}) {
        const QVariant v = data.value(QLatin1String(key));
        if (base::isNumber(v)) add(base::truncatedNumber(v).value_or(0));
        else add(base::parseIntegerText(base::isNone(v) ? QString() : base::textForm(v)).value_or(0));
    }
    if (const auto keys = base::asList(data.value(QStringLiteral("usedSlotKeys")))) {
        QSet<int> minutes;
        for (const QVariant &k : *keys) {
            const QStringList parts = (base::isNone(k) ? QString() : base::textForm(k)).split(QLatin1Char('|'));
            if (parts.size() < 3) continue;
            const QStringList hm = parts.last().split(QLatin1Char(':'));
            if (hm.size() != 2) continue;
            const auto h = base::parseIntegerText(hm[0]);
            const auto m = base::parseIntegerText(hm[1]);
            if (!h || !m) continue;
            // Minutes since midnight, so a last part of "09:30" gives 570. The set drops repeated
            // times.
            minutes.insert(int(*h * 60 + *m));
        }
        QList<int> sorted(minutes.cbegin(), minutes.cend());
        std::sort(sorted.begin(), sorted.end());
        for (int i = 1; i < sorted.size(); ++i) add(sorted[i] - sorted[i - 1]);
    }
    for (const SegmentPlanEditorItem &item : items) add(item.lengthMin());
    return g > 0 ? int(g) : 5;
}

QList<SegmentPlanEditorItem> previewSegmentDurationChange(const QList<SegmentPlanEditorItem> &items, int newDurationMin,
                                                          int selectedIndex) {
    int c = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].index == selectedIndex) {
            c = i;
            break;
        }
    if (c < 0 || newDurationMin < 1) return items;
    // The shift applies to items later in the list, whatever their start times. Going from 30 to
    // 45 minutes moves them by 900 seconds.
    const qint64 delta = qint64(newDurationMin - items[c].lengthMin()) * 60;
    QList<SegmentPlanEditorItem> out = items;
    out[c].end = out[c].start.addSecs(qint64(newDurationMin) * 60);
    for (int i = c + 1; i < out.size(); ++i) {
        out[i].start = out[i].start.addSecs(delta);
        out[i].end = out[i].end.addSecs(delta);
    }
    return out;
}

SegmentAddress segmentAddressOf(const QList<SegmentPlanEditorItem> &items, const SegmentDurationEditRequest &request) {
    for (const SegmentPlanEditorItem &item : items) {
        if (item.index == request.segmentIndex) return {item.index, item.segmentId, item.start, item.end};
    }
    return {};
}

int SegmentLengthRange::clamp(int minutes) const {
    // std::clamp needs step <= *maxMin, which segmentLengthRange ensures whenever it sets a
    // maximum.
    if (!maxMin) return minutes;
    return std::clamp(minutes, step, *maxMin);
}

SegmentLengthRange segmentLengthRange(int step) {
    SegmentLengthRange r;
    r.step = step < 1 ? 5 : step;
    // Integer division rounds down to a multiple: a step of 50 gives 720 / 50 * 50 = 700.
    if (r.step <= kMaxSegmentMin) r.maxMin = kMaxSegmentMin / r.step * r.step;
    return r;
}

}  // namespace calendar
