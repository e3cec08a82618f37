// SingletonDataAssets: one asset of its type among all of content/.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Paths.h"
#include "game/save/SingletonDataAssets.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Self is handed on to the base, so Instance() gives the concrete type and a test can read its
// value directly.
template <class Self>
struct Settings : MyUtilities::SingletonDataAssets<Self> {
  int value = 0;
  void Fields(FieldVisitor& v) override { v("value", value); }
};
// One type per case: each has its own stored instance.
struct OneAsset : Settings<OneAsset> {};
struct TwoAssets : Settings<TwoAssets> {};
struct LateAsset : Settings<LateAsset> {};

// The old content folder is read while the fixture is constructed, before SetUp redirects it, so
// TearDown can put it back. That happens before the temporary folder is destroyed.
struct ContentFixture : ::testing::Test {
  testing_support::TempDir content;
  fs::path previous = Paths::ContentDir();
  LogCapture log;
  // The registry is global, so the types are added once for the suite. These names are what the
  // asset files carry as their type and what the messages print.
  static void SetUpTestSuite() {
    DataAssetRegistry::Global().Add<OneAsset>("Tests.OneAsset");
    DataAssetRegistry::Global().Add<TwoAssets>("Tests.TwoAssets");
    DataAssetRegistry::Global().Add<LateAsset>("Tests.LateAsset");
  }
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    Paths::SetContentDir(content.path());
  }
  void TearDown() override { Paths::SetContentDir(previous); }
  // The temporary stream closes at the end of its statement, so the file is complete before a test
  // calls Instance().
  void Write(const std::string& relative, const std::string& type, int value) {
    const fs::path p = content.path() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << R"({"type": ")" << type << R"(", "value": )" << value << "}";
  }
};

TEST_F(ContentFixture, ExactlyOneAssetIsReturnedAndNothingLogged) {
  Write("Settings/One.asset", "Tests.OneAsset", 5);
  Write("Settings/Unrelated.asset", "Tests.LateAsset", 9);
  OneAsset& a = OneAsset::Instance();
  EXPECT_EQ(a.value, 5);
  EXPECT_EQ(&OneAsset::Instance(), &a);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContentFixture, TwoAssetsWarnOnceWithTheFullNameAndTheFirstIsUsed) {
  // The second asset is written first, so the expected value 1 shows that the choice does not
  // follow writing order.
  Write("b/Second.asset", "Tests.TwoAssets", 2);
  Write("a/First.asset", "Tests.TwoAssets", 1);
  EXPECT_EQ(TwoAssets::Instance().value, 1);
  EXPECT_EQ(TwoAssets::Instance().value, 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].text, "More than 1 File of Type: Tests.TwoAssets");
}

TEST_F(ContentFixture, NoAssetFailsAndStoresNothingSoTheNextReadTriesAgain) {
  try {
    LateAsset::Instance();
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "No File Found of Type: Tests.LateAsset");
  }
  // The same call now succeeds, which it could not do if the failed read had been stored.
  Write("Late.asset", "Tests.LateAsset", 3);
  EXPECT_EQ(LateAsset::Instance().value, 3);
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace

namespace MyUtilities {
// Declared outside the unnamed namespace so that its full name is just namespace and class. It is
// never registered, so the message has to use that name, with a dot between the parts.
struct Unregistered : SingletonDataAssets<Unregistered> {};
}  // namespace MyUtilities

TEST_F(ContentFixture, AnUnregisteredTypeIsNamedByNamespaceAndClass) {
  EXPECT_THROW(
      {
        try {
          MyUtilities::Unregistered::Instance();
        } catch (const std::exception& e) {
          // The text is checked here and the exception thrown on, so that EXPECT_THROW can check
          // its type.
          EXPECT_STREQ(e.what(), "No File Found of Type: MyUtilities.Unregistered");
          throw;
        }
      },
      ContentError);
}
