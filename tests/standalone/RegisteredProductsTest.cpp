// The products registered in the registry store, and which library a name may load.

#include "RegisteredProducts.h"
#include "FakeInstrument.h"
#include "InstrumentLibrary.h"
#include "MessageBoxRecorder.h"
#include "ProductRegistry.h"
#include "VstInstrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Joins name and folder into one string, so that a single comparison checks the products, their
// folders and their order.
std::vector<std::string> listed()
{
    std::vector<std::string> names;
    for (const RegisteredProduct& product : registeredProducts())
        names.push_back(product.productName + " in " + product.installFolder);
    return names;
}
} // namespace

TEST(RegisteredProducts, EveryKeyWithAnInstallFolderIsListedUnderItsName)
{
    // The registry starts without any product, so this first scan shows that an empty store gives
    // an empty list rather than an error.
    ProductRegistry registry;
    scanRegisteredProducts();
    EXPECT_EQ(getRegisteredProductCount(), 0) << "no maker key, no product";

    registry.add("OrvexQ", "/opt/orvex");
    registry.add("tessaphon", "/opt/tessaphon");
    registry.addWithoutInstallFolder("Uninstalled");
    scanRegisteredProducts();
    // The key "OrvexQ" is listed as "Orvex-Q", so the list carries the product's name and not its
    // key. The key without a folder is left out, which makes two products from three keys.
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Orvex-Q in /opt/orvex", "tessaphon in /opt/tessaphon"}));
    EXPECT_EQ(getRegisteredProductCount(), 2);
}

TEST(RegisteredProducts, ANameFindsItsProductIgnoringCaseElseTheFirst)
{
    ProductRegistry registry;
    // Registered first, so this is the product an unknown name falls back to.
    registry.add("alpha", "/opt/alpha");
    registry.add("tessaphon", "/opt/tessaphon");
    registry.add("OrvexQ", "/opt/orvex");
    scanRegisteredProducts();
    const struct
    {
        const char* name;
        // A name that is empty or contains a slash, a backslash or ".." gets no fallback. "x..y"
        // is refused although it leads nowhere.
        const char* found; // null: refused
    } rows[] = {
        {"tessaphon", "tessaphon"}, {"TESSAPHON", "tessaphon"}, {"orvex-q", "Orvex-Q"},
        {"unknown", "alpha"},       {"../x", nullptr},          {"/usr/lib/x.so", nullptr},
        {"a\\b", nullptr},          {"x..y", nullptr},          {"", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const RegisteredProduct* product = findRegisteredProduct(row.name);
        if (row.found == nullptr)
        {
            EXPECT_EQ(product, nullptr);
            continue;
        }
        // ASSERT ends the test here, because the next line reads through the pointer.
        ASSERT_NE(product, nullptr) << "nothing found";
        EXPECT_EQ(product->productName, row.found);
    }
}

TEST(RegisteredProducts, OnlyTheProductsOwnLibraryIsEverLoaded)
{
    EXPECT_EQ(InstrumentLibrary::libraryPath({"/opt/tess", "tessaphon"}), "/opt/tess/tessaphon.so");
    // Neither the slash nor the ".so" is doubled when the registered values already have them.
    EXPECT_EQ(InstrumentLibrary::libraryPath({"/opt/tess/", "tessaphon.so"}),
              "/opt/tess/tessaphon.so");
    // An empty path means refused: the folder has to be absolute, and the name may not climb out
    // of it.
    EXPECT_EQ(InstrumentLibrary::libraryPath({"opt/tess", "tessaphon"}), "");
    EXPECT_EQ(InstrumentLibrary::libraryPath({"/opt", "../tess"}), "");

    // A document naming a path loads nothing, not even the first product, and shows nothing.
    ProductRegistry registry;
    FakeInstrumentModule fake(FakeBuild::Both);
    registry.add(fake.productName(), FakeInstrumentModule::folder());
    // This product is found by its name, but its relative folder yields no library path, so
    // loading fails at that later step.
    registry.add("relative", "fake-instruments");
    scanRegisteredProducts();
    MessageBoxRecorder boxes;
    const int created = fake.state().created;
    // The second name is the full path of a module that exists, so the load fails because of the
    // name and not for want of a file.
    for (const std::string& name :
         {std::string("../x"), FakeInstrumentModule::folder() + "/fakeboth",
          std::string("relative")})
    {
        SCOPED_TRACE(name);
        VstInstrument instrument(0);
        EXPECT_EQ(instrument.load(name), VstInstrument::kErrNoLibrary);
        EXPECT_EQ(instrument.effect(), nullptr);
    }
    EXPECT_EQ(fake.state().created, created);
    // Loading reports by its return value. Telling the user is left to the document window.
    EXPECT_TRUE(boxes.boxes().empty());
}
