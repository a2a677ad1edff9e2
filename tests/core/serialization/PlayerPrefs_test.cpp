// The player's preference store: typed accessors, the file's key order, and a corrupt file.
#include "SerializerFixture.h"
#include "core/playerprefs/BoolPrefAccessor.h"
#include "core/playerprefs/DateTimePrefAccessor.h"
#include "core/playerprefs/DoublePrefAccessor.h"
#include "core/playerprefs/PlayerPrefs.h"

namespace
{
class PlayerPrefsTest : public SerializerFixture
{
protected:
    // As a member of the derived class, the store is built after the fixture's serializer and
    // destroyed before it, so the pointer given to Init stays valid as long as the store lives.
    PlayerPrefs m_Prefs;
};

// A Set of another type on a held key changes nothing, and a Get whose type does not fit the
// stored value returns its fallback.
TEST_F(PlayerPrefsTest, AccessorsKeepTheTypeAKeyWasFirstStoredWith)
{
    BoolPrefAccessor::s_Instance.Set("Unlocked", true);
    PlayerPrefs::SetString("Unlocked", "text");
    EXPECT_TRUE(BoolPrefAccessor::s_Instance.Get("Unlocked", false));
    EXPECT_EQ(PlayerPrefs::GetString("Unlocked", "fallback"), "fallback");

    PlayerPrefs::SetString("Name", "a");
    PlayerPrefs::SetString("Name", "b");
    BoolPrefAccessor::s_Instance.Set("Name", true);
    EXPECT_EQ(PlayerPrefs::GetString("Name", ""), "b");
    EXPECT_TRUE(BoolPrefAccessor::s_Instance.Get("Name", true));
    EXPECT_FALSE(BoolPrefAccessor::s_Instance.Get("Missing", false));

    // Doubles are kept as text with six decimals: 0.1 becomes "0.100000", which parses back to the
    // same double. "Name" holds "b", which is no number, so the fallback 2.5 comes back.
    DoublePrefAccessor::s_Instance.Set("Volume", 0.1);
    EXPECT_EQ(PlayerPrefs::GetString("Volume", ""), "0.100000");
    EXPECT_EQ(DoublePrefAccessor::s_Instance.Get("Volume", 5.0), 0.1);
    EXPECT_EQ(DoublePrefAccessor::s_Instance.Get("Missing", 2.5), 2.5);
    EXPECT_EQ(DoublePrefAccessor::s_Instance.Get("Name", 2.5), 2.5);

    // A date is stored as its m_iTime in decimal text. Reading it back does not work out
    // m_iYearsSince1900, which stays 0.
    DateTime date;
    date.m_iTime = 1700000000;
    DateTimePrefAccessor::s_Instance.Set("Played", date);
    EXPECT_EQ(PlayerPrefs::GetString("Played", ""), "1700000000");
    const DateTime read = DateTimePrefAccessor::s_Instance.Get("Played", DateTime());
    EXPECT_EQ(read.m_iTime, 1700000000);
    EXPECT_EQ(read.m_iYearsSince1900, 0);
    // For a missing key the result carries the current time with m_iYearsSince1900 filled in;
    // above 120 means later than 2020.
    const DateTime now = DateTimePrefAccessor::s_Instance.Get("Never", DateTime());
    EXPECT_GT(now.m_iTime, 1700000000);
    EXPECT_GT(now.m_iYearsSince1900, 120);

    EXPECT_TRUE(PlayerPrefs::HasKey("Played"));
    PlayerPrefs::DeleteKey("Played");
    EXPECT_FALSE(PlayerPrefs::HasKey("Played"));
}

// Byte order puts capitals before small letters ('U' 0x55, 'Z' 0x5A, 'a' 0x61), whatever the order
// of storing. A true is written as 1, and 0.5f is exact in binary, so its text shows no rounding.
TEST_F(PlayerPrefsTest, TheFileListsKeysInByteOrderAndReadsBackByJsonForm)
{
    m_Prefs.Init(&m_Serializer, "PlayerPrefs.kmprefs");
    PlayerPrefs::SetString("beta", "b");
    BoolPrefAccessor::s_Instance.Set("UnlockedLevel1", true);
    EXPECT_TRUE(PlayerPrefs::AddPair("Zoom", new PlayerPrefs::PlayerPair<float>(0.5f)));
    PlayerPrefs::SetString("alpha", "a");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string text = m_FileSystem.Contents("PlayerPrefs.kmprefs");
    EXPECT_EQ(text, R"json({
    "Type": "PlayerPrefs",
    "Data": {
        "PlayerPreferences": {
            "UnlockedLevel1": 1,
            "Zoom": 0.5,
            "alpha": "a",
            "beta": "b"
        }
    }
})json");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(m_FileSystem.Contents("PlayerPrefs.kmprefs"), text);
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

// The JSON value picks the pair's type: 2 makes an int pair and 0.5 a float pair. {} makes none,
// 1e300 is past the largest float (about 3.4e38) and 3000000000 past the largest int (2147483647),
// so those keys stay absent.
TEST(PlayerPrefsFile, ValuesReadBackAsPairsOfTheirJsonForm)
{
    Settings settings;
    Logger logger;
    InMemoryFileSystem fileSystem;
    JsonSerializer serializer(&settings, &logger);
    serializer.SetFileSystem(&fileSystem);
    fileSystem.SetContents("PlayerPrefs.kmprefs", R"json({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": {
        "Two": 2, "Half": 0.5, "Text": "t", "Empty": {}, "Huge": 1e300, "Big": 3000000000}}})json");
    PlayerPrefs prefs;
    // Stored before Init, so the file's "t" meets a key that is already held and loses.
    PlayerPrefs::SetString("Text", "set before the load");
    prefs.Init(&serializer, "PlayerPrefs.kmprefs");

    // With true as the fallback, a false result proves that the stored 2 was read and does not
    // count as true.
    EXPECT_FALSE(BoolPrefAccessor::s_Instance.Get("Two", true));
    EXPECT_NE(dynamic_cast<PlayerPrefs::PlayerPair<int>*>(PlayerPrefs::GetPair("Two")), nullptr);
    ASSERT_NE(dynamic_cast<PlayerPrefs::PlayerPair<float>*>(PlayerPrefs::GetPair("Half")), nullptr);
    EXPECT_EQ(PlayerPrefs::GetString("Text", ""), "set before the load");
    EXPECT_FALSE(PlayerPrefs::HasKey("Empty"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Huge"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Big"));
    // The refused entries: a key already held, and three values that make no pair.
    EXPECT_EQ(logger.GetEntries().size(), 4u);
}

// The text breaks off inside a key. Init keeps its bytes under the ".corrupt" name and puts a file
// with empty preferences in its place, so the player's data survives the replacement.
TEST(PlayerPrefsFile, ACorruptFileIsLoggedAndKeptAside)
{
    Settings settings;
    Logger logger;
    InMemoryFileSystem fileSystem;
    JsonSerializer serializer(&settings, &logger);
    serializer.SetFileSystem(&fileSystem);
    fileSystem.SetContents("PlayerPrefs.kmprefs", "{\"Type\": \"PlayerPrefs\", \"Data\": {\"PlayerPreferences\": {\"Un");
    PlayerPrefs prefs;
    prefs.Init(&serializer, "PlayerPrefs.kmprefs");
    EXPECT_EQ(fileSystem.Contents("PlayerPrefs.kmprefs.corrupt"),
              "{\"Type\": \"PlayerPrefs\", \"Data\": {\"PlayerPreferences\": {\"Un");
    EXPECT_NE(fileSystem.Contents("PlayerPrefs.kmprefs").find("\"PlayerPreferences\": {}"), std::string::npos);
    ASSERT_EQ(logger.GetEntries().size(), 2u);
    for (const auto& pEntry : logger.GetEntries())
    {
        EXPECT_EQ(pEntry->m_Level, 2);
        EXPECT_EQ(pEntry->m_sCategory, "JsonSerializer");
    }
}

// Init is what supplies the serializer and the path. Without it Save reports false, yet the value
// stays readable in memory.
TEST(PlayerPrefsFile, SavingBeforeInitialisationWritesNothing)
{
    PlayerPrefs prefs;
    PlayerPrefs::SetString("Key", "value");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetString("Key", ""), "value");
}
} // namespace

namespace
{
// Valid JSON is not enough: an array where an object of keys is expected is set aside like a
// broken text, and the message names the member.
TEST_F(PlayerPrefsTest, PreferencesOfAnotherJsonKindAreACorruptFile)
{
    const std::string text = R"json({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": [1, 2]}})json";
    m_FileSystem.SetContents("PlayerPrefs.kmprefs", text);
    m_Prefs.Init(&m_Serializer, "PlayerPrefs.kmprefs");
    EXPECT_EQ(m_FileSystem.Contents("PlayerPrefs.kmprefs.corrupt"), text);
    EXPECT_EQ(LoggedMessages()[0],
              "Failed to parse class with name: PlayerPrefs, its member \"PlayerPreferences\" is no object");
}

// A lookup that inserted an empty slot, as operator[] of a std::map does, could make HasKey true
// and put an entry into the saved file.
TEST_F(PlayerPrefsTest, AskingForTheSlotOfAMissingKeyStoresNothing)
{
    m_Prefs.Init(&m_Serializer, "PlayerPrefs.kmprefs");
    EXPECT_EQ(PlayerPrefs::GetPair("Missing"), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("Missing"));
    EXPECT_FALSE(BoolPrefAccessor::s_Instance.Get("Missing", false));
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_NE(m_FileSystem.Contents("PlayerPrefs.kmprefs").find("\"PlayerPreferences\": {}"), std::string::npos);
}
} // namespace
