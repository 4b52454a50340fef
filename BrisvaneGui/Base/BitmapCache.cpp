#include "BitmapCache.h"

#include "CBitmap.h"

#include <map>

namespace
{
// Never destroyed: bitmaps still cached when the process ends are not released.
std::map<int, CBitmap*>& cache()
{
    static std::map<int, CBitmap*>* bitmaps = new std::map<int, CBitmap*>;
    return *bitmaps;
}

int users = 0;
} // namespace

CBitmap* getBitmap(int resourceId)
{
    std::map<int, CBitmap*>& bitmaps = cache();
    const auto found = bitmaps.find(resourceId);
    if (found != bitmaps.end())
        return found->second;
    CBitmap* bitmap = new CBitmap(resourceId); // starts with the one reference the cache holds
    bitmaps.emplace(resourceId, bitmap);
    return bitmap;
}

void acquireBitmapCache()
{
    ++users;
}

void releaseBitmapCache()
{
    if (users-- == 1)
        clearBitmapCache();
}

void clearBitmapCache()
{
    std::map<int, CBitmap*>& bitmaps = cache();
    for (auto& [id, bitmap] : bitmaps)
        bitmap->forget();
    bitmaps.clear();
}
