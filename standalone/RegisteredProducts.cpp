/*
 * Keeps the list of installed products in one static vector, filled from the registry store by a
 * scan and read by the other functions. Until the first scan the list is empty, so a search finds
 * nothing.
 */
#include "RegisteredProducts.h"

#include "RegistryStore.h"

#include <cstring>
#include <strings.h>

const char* const kProductsRegistryKey = "SOFTWARE\\Brisvane";

namespace
{
namespace registry = platform::registry;

// The one product listed under a name of the program's own.
constexpr const char* kRenamedKey = "OrvexQ";
constexpr const char* kRenamedProduct = "Orvex-Q";

std::vector<RegisteredProduct>& productList()
{
    static std::vector<RegisteredProduct> products;
    return products;
}

// strcasecmp stops at the first null character, so the sizes are compared first to tell apart
// strings that differ in length beyond it.
bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

void scanRegisteredProducts()
{
    std::vector<RegisteredProduct>& products = productList();
    // Cleared before the store is read, so a failed listing leaves an empty list, not the old one.
    products.clear();
    std::vector<std::string> keys;
    if (registry::listSubKeys(registry::Hive::Machine, kProductsRegistryKey, keys) !=
        registry::kRegistryOk)
        return;
    for (const std::string& key : keys)
    {
        std::string folder;
        if (registry::readValue(registry::Hive::Machine,
                                std::string(kProductsRegistryKey) + "\\" + key, "installdir",
                                folder) != registry::kRegistryOk)
            continue;
        // A value written with its terminator ends there.
        folder.resize(std::strlen(folder.c_str()));
        // The key "orvexq" is listed as "Orvex-Q", and a search has to use that listed name.
        products.push_back(
            RegisteredProduct{folder, equalIgnoringCase(key, kRenamedKey) ? kRenamedProduct : key});
    }
}

int getRegisteredProductCount()
{
    return static_cast<int>(productList().size());
}

const std::vector<RegisteredProduct>& registeredProducts()
{
    return productList();
}

const RegisteredProduct* findRegisteredProduct(const std::string& name)
{
    const std::vector<RegisteredProduct>& products = productList();
    if (products.empty() || !isPlainProductName(name))
        return nullptr;
    for (const RegisteredProduct& product : products)
    {
        if (equalIgnoringCase(product.productName, name))
            return &product;
    }
    return &products.front();
}

bool isPlainProductName(const std::string& name)
{
    // The explicit length 3 keeps the null character in the set; without it the literal would end
    // after the backslash.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           name.find("..") == std::string::npos;
}
