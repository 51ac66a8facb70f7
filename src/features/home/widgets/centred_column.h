#pragma once

class QScrollArea;
class QVBoxLayout;

namespace home {

// The scrolling body of the home page's pages: a column at most `maxWidth` wide in the middle,
// 16 from the edges, its children `spacing` apart.
struct CentredColumn {
    QScrollArea *scroll = nullptr;
    QVBoxLayout *column = nullptr;

    static CentredColumn make(int maxWidth, int spacing);
};

}  // namespace home
