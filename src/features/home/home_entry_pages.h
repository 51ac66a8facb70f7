#pragma once

#include "core/auth/store_context.h"
#include "features/home/home_entries.h"

#include <QtCore/QList>

#include <functional>
#include <optional>

class QWidget;

namespace core {
class AppContext;
}

namespace home {

// How an entry of the home page shows what it opens.
enum class HomeEntryShow { Push, Dialog, FullHeightSheet };

// What one entry of the home page opens: one row per entry that opens a screen of its own.
struct HomeEntryPage {
    HomeEntryKind kind;
    HomeEntryShow show;
    // The screen for the selected store (none for the entries shown without one).
    std::function<QWidget *(core::AppContext &context, const std::optional<core::StoreContext> &store)> make;
};

const QList<HomeEntryPage> &homeEntryPages();
// The row of `kind`, or null.
const HomeEntryPage *homeEntryPage(HomeEntryKind kind);

}  // namespace home
