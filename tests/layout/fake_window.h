// A window that only records what the layout does to it.
#pragma once

#include <memory>

#include "layout/layout_tree.h"

namespace layout_test {

struct FakeWindow : layout::ItemWindow {
    explicit FakeWindow(layout::Size initial) : size(initial) {}
    layout::Size CurrentSize() const override { return size; }
    void Move(const layout::Rect& r, bool) override {
        rect = r;
        size = r.size();
        ++moves;
    }
    void Show(bool show) override { shown = show; }
    void Refresh() override { ++refreshes; }
    void BringToTop() override { ++raised; }
    const void* Key() const override { return this; }

    layout::Size size;
    layout::Rect rect;
    bool shown = true;
    int moves = 0;
    int refreshes = 0;
    int raised = 0;
};

// Makes a window of the given size; *out keeps a pointer for the test.
inline std::unique_ptr<layout::ItemWindow> Fake(int w, int h, FakeWindow** out = nullptr) {
    auto window = std::make_unique<FakeWindow>(layout::Size{w, h});
    if (out) *out = window.get();
    return window;
}

}  // namespace layout_test
