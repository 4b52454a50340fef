#pragma once

// Makes the support library missing for the object's life: every load of it fails, as when
// libDolvect.so is not installed.

class MissingSupportLibrary
{
public:
    MissingSupportLibrary();
    ~MissingSupportLibrary(); // the default loader again
    MissingSupportLibrary(const MissingSupportLibrary&) = delete;
    MissingSupportLibrary& operator=(const MissingSupportLibrary&) = delete;
};
