#pragma once

// Work of several milliseconds that the caller waits on, cut into parts done side by side: the
// first part on the caller's thread, the others on threads of their own, all of them finished
// when the call returns. A part that throws does not stop the others; the first part's
// exception (in part order) is thrown again to the caller.

#include <QtCore/QtGlobal>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace docs {

// How many parts `count` items make with at least `smallestPart` in each, no more than `most`
// nor the machine's cores; at least 1.
inline int partsFor(qsizetype count, qsizetype smallestPart, int most = 4) {
    const qsizetype cores = qsizetype(std::max(1u, std::thread::hardware_concurrency()));
    return int(std::max<qsizetype>(1, std::min<qsizetype>({qsizetype(most), cores, count / smallestPart})));
}

// work(part) for every part in [0, parts).
template <class Work>
void runInParts(int parts, const Work &work) {
    if (parts <= 1) {
        work(0);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    auto guarded = [&](int part) {
        try {
            work(part);
        } catch (...) {
            failures[size_t(part)] = std::current_exception();
        }
    };
    {
        std::vector<std::thread> helpers;
        helpers.reserve(size_t(parts - 1));
        for (int part = 1; part < parts; ++part) {
            try {
                helpers.emplace_back(guarded, part);
            } catch (const std::system_error &) {
                guarded(part);  // no thread to be had: done here
            }
        }
        guarded(0);
        for (std::thread &t : helpers) t.join();
    }
    for (const std::exception_ptr &failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// work(begin, end) for `count` items cut into `parts` near-equal ranges, in order.
template <class Work>
void runOverRangesInParts(qsizetype count, int parts, const Work &work) {
    parts = int(std::clamp<qsizetype>(parts, 1, std::max<qsizetype>(1, count)));
    runInParts(parts, [&](int part) { work(count * part / parts, count * (part + 1) / parts); });
}

}  // namespace docs
