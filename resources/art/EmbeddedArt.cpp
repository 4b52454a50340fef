/*
 * Serves the drawing layer's bitmap requests from the embedded PNG bytes, which are lent and not
 * copied; an id without data is refused.
 */
#include "EmbeddedArt.h"

#include "ArtResources.h"
#include "CBitmap.h"

namespace
{
bool provideEmbeddedArt(void*, long resourceId, CBitmapResource& resource)
{
    const art::EmbeddedImage image = art::findEmbeddedImage(int(resourceId));
    if (image.data == nullptr)
        return false;
    resource.png = image.data;
    resource.pngSize = image.size;
    return true;
}
} // namespace

void installEmbeddedArt()
{
    setBitmapProvider(provideEmbeddedArt, nullptr);
}
