#pragma once

// Makes the embedded pictures the drawing layer's bitmaps: after this, CBitmap(id) decodes the
// picture of `id` (an id without one gives an empty bitmap). The editor installs it; tests that
// want other pixels install a provider of their own. UI thread.
void installEmbeddedArt();
