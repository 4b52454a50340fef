#pragma once

// The process-wide bitmap cache: one shared CBitmap per resource id of the instrument library,
// made on its first request and forgotten when the last user of the cache leaves. The editor
// counts itself a user for its whole life, so with several instruments open the bitmaps live
// until the last editor object goes. UI thread only; no lock.

class CBitmap;

// The bitmap of `resourceId`, borrowed (owned by the cache: never forget it). An id the library
// holds no picture for still gives a bitmap, an empty one that draws nothing.
CBitmap* getBitmap(int resourceId);

// One user more, one user less. The count may go below zero when releases outnumber acquires;
// the cache is cleared only when the count goes from 1 to 0.
void acquireBitmapCache();
void releaseBitmapCache();

// Forgets every cached bitmap (the cache holds the only reference, so each is destroyed) and
// empties the cache.
void clearBitmapCache();
