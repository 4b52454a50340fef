#include "CBitmap.h"

#include <cairo.h>

#include <cstring>

namespace
{
CBitmapProvider gProvider = nullptr;
void* gProviderUser = nullptr;

struct PngReader
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length)
{
    PngReader* reader = static_cast<PngReader*>(closure);
    if (length > reader->size - reader->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// Straight 0xAARRGGBB words into a premultiplied image; opaque images are RGB24.
cairo_surface_t* surfaceFromPixels(const CBitmapResource& resource)
{
    const long w = resource.width, h = resource.height;
    if (w <= 0 || h <= 0 || resource.pixels.size() != static_cast<size_t>(w * h))
        return nullptr;
    bool opaque = true;
    for (uint32_t p : resource.pixels)
        opaque = opaque && (p >> 24) == 0xFF;
    cairo_surface_t* s =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (long y = 0; y < h; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (long x = 0; x < w; ++x)
        {
            const uint32_t p = resource.pixels[y * w + x];
            const uint32_t a = p >> 24;
            const uint32_t r = ((p >> 16) & 0xFF) * a / 255;
            const uint32_t g = ((p >> 8) & 0xFF) * a / 255;
            const uint32_t b = (p & 0xFF) * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* surfaceFromPng(const CBitmapResource& resource)
{
    PngReader reader{resource.png, resource.pngSize, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}
} // namespace

void setBitmapProvider(CBitmapProvider provider, void* user)
{
    gProvider = provider;
    gProviderUser = user;
}

CBitmap::CBitmap(long resourceId) : resourceId(resourceId)
{
    CBitmapResource resource;
    if (gProvider == nullptr || !gProvider(gProviderUser, resourceId, resource))
        return;
    surface = resource.png != nullptr ? surfaceFromPng(resource) : surfaceFromPixels(resource);
    if (surface != nullptr)
    {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
    }
}

CBitmap::~CBitmap()
{
    if (keyedSurface != nullptr)
        cairo_surface_destroy(keyedSurface);
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

void CBitmap::setTransparentColor(const CColor& color)
{
    if (color == transparentColor)
        return;
    transparentColor = color;
    if (keyedSurface != nullptr)
        cairo_surface_destroy(keyedSurface);
    keyedSurface = nullptr;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (context != nullptr)
        context->drawBitmap(*this, dest, offset, CBlitMode::Opaque, 255);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset)
{
    if (context != nullptr)
        context->drawBitmap(*this, dest, offset, CBlitMode::Transparent, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                             unsigned char alpha)
{
    if (context != nullptr)
        context->drawBitmap(*this, dest, offset, CBlitMode::AlphaBlend, alpha);
}

_cairo_surface* CBitmap::surfaceFor(CBlitMode mode)
{
    if (surface == nullptr || mode != CBlitMode::Transparent)
        return surface;
    if (keyedSurface != nullptr)
        return keyedSurface;

    // A copy in which exactly the key colour (of an opaque pixel) has no alpha; the original
    // stays for opaque draws.
    cairo_surface_flush(surface);
    keyedSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const bool sourceHasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    const unsigned char* from = cairo_image_surface_get_data(surface);
    const int fromStride = cairo_image_surface_get_stride(surface);
    unsigned char* to = cairo_image_surface_get_data(keyedSurface);
    const int toStride = cairo_image_surface_get_stride(keyedSurface);
    const uint32_t key = (0xFFu << 24) | (uint32_t(transparentColor.red) << 16) |
                         (uint32_t(transparentColor.green) << 8) | transparentColor.blue;
    for (long y = 0; y < height; ++y)
    {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(from + y * fromStride);
        uint32_t* out = reinterpret_cast<uint32_t*>(to + y * toStride);
        for (long x = 0; x < width; ++x)
        {
            const uint32_t p = sourceHasAlpha ? in[x] : (in[x] | 0xFF000000u);
            out[x] = p == key ? 0 : p;
        }
    }
    cairo_surface_mark_dirty(keyedSurface);
    return keyedSurface;
}
