/*
 * Puts in a dolvect loader whose first two functions return null and whose third does nothing;
 * destruction calls setLoader again with null.
 */
#include "MissingSupportLibrary.h"

#include "HelperLibrary.h"

MissingSupportLibrary::MissingSupportLibrary()
{
    const dolvect::Loader missing{[](void*, const char*) -> void* { return nullptr; },
                                  [](void*, void*, const char*) -> void* { return nullptr; },
                                  [](void*, void*) {}, nullptr};
    dolvect::setLoader(&missing);
}

MissingSupportLibrary::~MissingSupportLibrary()
{
    dolvect::setLoader(nullptr);
}
