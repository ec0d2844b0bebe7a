#pragma once

// The tabs of the left column, in the order of the tab strip (the page index).
enum class Tab { Catalogue = 0, Bookmarks = 1, Search = 2 };

inline constexpr int PageIndex(Tab tab) {
    return static_cast<int>(tab);
}
inline constexpr Tab TabAt(int index) {
    return index == 1 ? Tab::Bookmarks : index == 2 ? Tab::Search : Tab::Catalogue;
}
