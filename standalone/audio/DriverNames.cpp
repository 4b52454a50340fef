/*
 * Builds the text shown for a driver, adding the protocol's name where it is missing.
 */
#include "DriverNames.h"

#include <cctype>

std::string listedDriverName(const std::vector<std::string>& names, int i,
                             const std::string& protocol)
{
    if (i < 0 || size_t(i) >= names.size())
        return "none (index error)";
    const std::string& name = names[size_t(i)];
    std::string capitalised = protocol;
    // Starts at 1 to keep the first letter: "JACK" becomes "Jack", and a driver "default" is
    // listed as "JACK default".
    for (size_t k = 1; k < capitalised.size(); ++k)
        capitalised[k] = char(std::tolower(static_cast<unsigned char>(capitalised[k])));
    if (name.find(protocol) != std::string::npos || name.find(capitalised) != std::string::npos)
        return name;
    return protocol + " " + name;
}
