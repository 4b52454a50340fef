#pragma once

// The installed products: one sub-key per product under the machine key "SOFTWARE\Brisvane" of
// the registry store, each with the value "installdir" naming its install folder. The program
// lists them once at its start; an instrument is always loaded from one of them, as the file
// named after the product in its install folder (see InstrumentLibrary).
//
//     scanRegisteredProducts();
//     if (const RegisteredProduct* product = findRegisteredProduct("tessaphon"))
//         ... product->installFolder, product->productName
//
// UI thread only. The store keeps key names in lower case, so the names listed are lower case,
// except the one product whose name the program spells its own way ("Orvex-Q").

#include <string>
#include <vector>

struct RegisteredProduct
{
    std::string installFolder;
    std::string productName;
};

// The maker's key under which every product registers its install folder.
extern const char* const kProductsRegistryKey; // "SOFTWARE\Brisvane"

// Lists the products of the registry store, replacing an earlier list (and the pointers into
// it). A store without the maker's key lists none; a sub-key without "installdir" is left out.
void scanRegisteredProducts();

int getRegisteredProductCount();
const std::vector<RegisteredProduct>& registeredProducts();

// The product whose name equals name ignoring case; when none does, the first product. Null
// when the list is empty, and for a name that could be a path (isPlainProductName): such a
// name comes from a document, never from the store, and never chooses a library.
const RegisteredProduct* findRegisteredProduct(const std::string& name);

// True for a name that names a file in its folder: not empty, and without "/", "\" or "..".
bool isPlainProductName(const std::string& name);
