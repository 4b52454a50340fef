#pragma once

#include <string>
#include <vector>

// The name a driver list shows for driver i: "none (index error)" out of range; a name that
// already holds the protocol's name (as given, or with only its first letter upper case) as it
// is; any other name behind the protocol's name and a blank.
std::string listedDriverName(const std::vector<std::string>& names, int i,
                             const std::string& protocol);
