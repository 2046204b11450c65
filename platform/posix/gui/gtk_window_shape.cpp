// Window shapes on GTK: the rectangles as one cairo region, set as the widget's input and output shape.
#include "platform/window_shape.h"

#include <gtk/gtk.h>

namespace platform {

void SetWindowShape(void* window, const std::vector<ShapeRect>& rects) {
    if (!window || !GTK_IS_WIDGET(window)) return;
    cairo_region_t* region = cairo_region_create();
    for (const ShapeRect& r : rects) {
        const cairo_rectangle_int_t rect{r.x, r.y, r.width, r.height};
        cairo_region_union_rectangle(region, &rect);
    }
    gtk_widget_shape_combine_region(GTK_WIDGET(window), region);
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), region);
    cairo_region_destroy(region);
}

}  // namespace platform
