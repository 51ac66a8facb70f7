#pragma once

// The width rules of the client details page and what its loyalty dialogs read from a typed
// amount.

#include <QtCore/QString>

#include <optional>

namespace clients {

struct MetricsGridShape {
    int columns = 2;
    double aspectRatio = 2.05;  // tile width / height
};

// More than 1500: 6 columns; more than 1180: 4; more than 780: 3; else 2 (a bound falls to the
// lower count). Tiles 2.35 times as wide as high above 1180, else 2.05.
MetricsGridShape metricsGridShape(double availableWidth);
// The dense tiles, pills, count lists and history tiles: a window of at least 1100.
bool isDenseWindow(double windowWidth);

// A typed number: "," read as ".", trimmed; none unless it is a finite decimal number.
std::optional<double> parseTypedNumber(const QString &text);

// The loyalty percentage to store: limited to 0..100 (not rounded).
double clampLoyaltyPercent(double typed);

// The new balance (units of 100 KM) after adding or subtracting `amountKm` (its sign ignored);
// never below 0.
double adjustedLoyaltyBalance(double current, double amountKm, bool add);

// "12.50" (two decimals, a point, no grouping).
QString twoDecimals(double value);

}  // namespace clients
