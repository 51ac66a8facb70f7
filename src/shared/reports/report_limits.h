#pragma once

// How much one report request may ask for. The desk's pickers keep within these and the report
// function refuses more before it reads anything.

namespace reporting {

// Days of a period (start and end included), unless only the months are asked.
inline constexpr int kMaxReportDays = 31;
// Months of one months report: five years of them.
inline constexpr int kMaxReportMonths = 60;

}  // namespace reporting
