// The installed products as the package target choice and the update checks
// read them: through the registered enumerator component, with products
// registered by mivora products add as installers register them.
#include <gtest/gtest.h>

#include "packages/installed_products.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::packages {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::RunProgram;

// Registrations are made by running the mivora program as a separate process, and the tests then
// read them back in their own process through ListInstalledProducts. The fixture registers the
// components before each of its tests, because listing fails without the enumerator. Products are
// added after that, and the last test leaves the fixture out to get the failing case.
void Mivora(const std::vector<std::string>& words) {
  const zyvo::testing::ProgramResult result = RunProgram(BuildProgram("mivora"), words);
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

class InstalledProductsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    Mivora({"register", "--user"});
  }
  zyvo::testing::TempProfile profile;
};

TEST_F(InstalledProductsTest, NothingInstalledIsAnEmptyListNotAFailure) {
  // The stale entry shows that the list is replaced rather than added to.
  std::vector<InstalledProduct> products = {{9, u"stale", u"/stale"}};
  EXPECT_EQ(ListInstalledProducts(products), S_OK);
  EXPECT_EQ(products, std::vector<InstalledProduct>{});
}

TEST_F(InstalledProductsTest, ListsEveryProductWithItsVersionAndFolder) {
  Mivora({"products", "add", "4", "1500", profile.Path("voyel")});
  Mivora({"products", "add", "1", "10.0", profile.Path("corvel 10")});
  Mivora({"products", "add", "1", "9.3", profile.Path("corvel 9")});
  Mivora({"products", "add", "0", "10.0", profile.Path("base")});
  std::vector<InstalledProduct> products;
  ASSERT_EQ(ListInstalledProducts(products), S_OK);
  const auto folder = [&](const char* name) { return zyvo::Utf8ToUtf16(profile.Path(name)); };
  // The products were added in another order and come back sorted by number, then version.
  // Versions compare as numbers: as text, 10.0 would come before 9.3.
  const std::vector<InstalledProduct> expected = {{0, u"10.0", folder("base")},
                                                  {1, u"9.3", folder("corvel 9")},
                                                  {1, u"10.0", folder("corvel 10")},
                                                  {4, u"1500", folder("voyel")}};
  EXPECT_EQ(products, expected);

  // A second listing reads the registrations afresh.
  Mivora({"products", "remove", "1", "9.3"});
  ASSERT_EQ(ListInstalledProducts(products), S_OK);
  // The vector still held four entries before this call, so three means it was cleared first.
  EXPECT_EQ(products.size(), 3u);
  // Index 1 held version 9.3 until its removal; version 10.0 of the same product has moved up.
  EXPECT_EQ(products[1].version, u"10.0");
}

// Without the fixture nothing is registered in this profile. The call must report failure and
// still empty the list, so that a caller cannot go on with old entries.
TEST(InstalledProductsUnregistered, AMissingEnumeratorIsAFailureWithNoProducts) {
  zyvo::testing::TempProfile profile;
  std::vector<InstalledProduct> products = {{1, u"10.0", u"/stale"}};
  EXPECT_TRUE(FAILED(ListInstalledProducts(products)));
  EXPECT_TRUE(products.empty());
}

}  // namespace
}  // namespace mivora::packages
