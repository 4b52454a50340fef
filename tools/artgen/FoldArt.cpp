#include "FoldArt.h"

#include "PanelLayout.h"

#include <cmath>

namespace artgen
{
Surface drawFoldFrame(int index, cairo_surface_t* closedPage, cairo_surface_t* openPage)
{
    const int width = layout::kWindowWidth;
    const int height = 338;
    const double f = (index + 1) / 10.0;
    Surface surface = makeImage(width, height);
    Context context = drawOn(surface);
    cairo_t* cr = context.get();
    const int bar = layout::kBarHeight;
    const double seam = std::round(f * height);

    // The open page comes down from the top at its own scale...
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, seam);
    cairo_clip(cr);
    cairo_set_source_surface(cr, openPage, 0, -bar - (height - seam));
    cairo_paint(cr);
    cairo_restore(cr);
    // ...while the closed panel tilts away below it, squashed and darkening as it turns.
    cairo_save(cr);
    cairo_rectangle(cr, 0, seam, width, height - seam);
    cairo_clip(cr);
    cairo_translate(cr, 0, seam);
    cairo_scale(cr, 1, (height - seam) / height);
    cairo_set_source_surface(cr, closedPage, 0, -bar);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, seam, 0, height);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.25 + 0.5 * f);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.10 + 0.4 * f);
    cairo_set_source(cr, shade);
    cairo_rectangle(cr, 0, seam, width, height - seam);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The fold's edge: a lit hinge line with a shadow cast under it.
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, seam - 8, 0, seam);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, edge);
    cairo_rectangle(cr, 0, seam - 8, width, 8);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
    cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.55);
    cairo_rectangle(cr, 0, seam, width, 1);
    cairo_fill(cr);
    return surface;
}
} // namespace artgen
