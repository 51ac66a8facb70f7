/*
 * Gathers timing samples in microseconds and prints benchmark results as an aligned text table on
 * standard output. A benchmark adds readings to a sample set, asks it for a median or another
 * percentile, formats that as milliseconds text and passes it to the table as a cell. Rows are
 * only stored until printing, because column widths depend on all of them.
 */
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <algorithm>
#include <vector>

namespace bench {

// Latency samples in microseconds with the usual summary figures.
struct Samples {
    std::vector<double> us;

    void add(double micros) { us.push_back(micros); }
    double percentile(double p) const {
        if (us.empty()) return 0;
        // Sorts a copy, so the samples keep their order of arrival and a caller can still read the
        // first one.
        std::vector<double> s = us;
        std::sort(s.begin(), s.end());
        // Picks the nearest rank without averaging: 60 samples at 0.9 give 0.9 * 59 + 0.5 = 53.6,
        // so index 53.
        const size_t i = std::min(s.size() - 1, static_cast<size_t>(p * (s.size() - 1) + 0.5));
        return s[i];
    }
    double median() const { return percentile(0.5); }
};

// Prints rows "name | median | p90 | goal" as an aligned table.
class Table {
public:
    explicit Table(QStringList header) : m_rows{std::move(header)} {}
    void add(QStringList row) { m_rows.push_back(std::move(row)); }
    void print() const {
        std::vector<int> width;
        for (const auto &r : m_rows)
            for (int i = 0; i < r.size(); ++i) {
                // Rows may differ in length; the widths grow to the longest row.
                if (static_cast<int>(width.size()) <= i) width.push_back(0);
                width[i] = std::max<int>(width[i], r[i].size());
            }
        QTextStream out(stdout);
        for (size_t n = 0; n < m_rows.size(); ++n) {
            const auto &r = m_rows[n];
            for (int i = 0; i < r.size(); ++i) out << (i ? " | " : "") << r[i].leftJustified(width[i]);
            out << "\n";
            if (n == 0) {
                for (size_t i = 0; i < width.size(); ++i) out << (i ? "-+-" : "") << QString(width[i], '-');
                out << "\n";
            }
        }
    }

private:
    std::vector<QStringList> m_rows;
};

inline QString ms(double micros) { return QString::number(micros / 1000.0, 'f', 3) + " ms"; }

}  // namespace bench
