// Settings-object files: the envelope byte for byte, what a load keeps, and what a failed save leaves.
#include "DefaultSettingsTexts.h"
#include "SerializerFixture.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "editor/ProjectSettings.h"
#include "editor/UserSettings.h"

namespace
{
using SettingsFiles = SerializerFixture;

// A load of a missing file only reports Unopened and writes nothing, so the test saves Settings
// itself. The Init calls of the other classes create their own file when there is none.
TEST_F(SettingsFiles, MissingFilesAreCreatedWithTheDefaultsInTheirEnvelopes)
{
    Settings settings;
    ObjectLoadResult result = ObjectLoadResult::Loaded;
    EXPECT_FALSE(m_Serializer.LoadObject(settings, "Settings.kms", &result));
    EXPECT_EQ(result, ObjectLoadResult::Unopened);
    EXPECT_TRUE(m_Serializer.SaveObject(settings, "Settings.kms"));

    ProjectSettings project;
    project.Init(&m_Serializer, "ProjectSettings.kmps");
    UserSettings user;
    // The inner block ends the life of prefs before the comparisons, so the text checked for it is
    // the one left after its destruction.
    user.Init(&m_Serializer, "UserSettings.kmuser");
    {
        PlayerPrefs prefs;
        prefs.Init(&m_Serializer, "PlayerPrefs.kmprefs");
    }

    // Settings.kms is compared through SameJsonText, the other three files by exact string
    // equality, so a change of spacing or member order in those breaks the test.
    EXPECT_TRUE(SameJsonText(DefaultSettingsText, m_FileSystem.Contents("Settings.kms")));
    EXPECT_EQ(m_FileSystem.Contents("ProjectSettings.kmps"), DefaultProjectSettingsText);
    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser"), DefaultUserSettingsText);
    EXPECT_EQ(m_FileSystem.Contents("PlayerPrefs.kmprefs"), EmptyPlayerPrefsText);
    // Four files for four objects also shows that no temporary file stays behind after the saves.
    EXPECT_EQ(m_FileSystem.GetFiles().size(), 4u);
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
    EXPECT_FALSE(project.IsDirty());
    // A missing file is a normal first start and must not put anything in the log.
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

TEST_F(SettingsFiles, LoadingGoesThroughTheSettersAndKeepsWhatTheFileLacks)
{
    // The text mixes a value below the permitted range (0.05), a member the class does not know,
    // and a string where a bool belongs. The load still counts as successful, and the title, which
    // is absent, keeps its constructed value.
    m_FileSystem.SetContents("Settings.kms", R"json({"Type": "Settings", "Data": {"ResolutionScale": 0.05,
        "RenderApiType": "RA_VULKAN", "Fullscreen": true, "Unknown": 1, "EnableVSync": "yes"}})json");
    Settings settings;
    std::vector<bool> listened;
    // The listener is added before the load, so it records a call only if the loader goes through
    // the setter instead of writing the member directly. One call with true is expected.
    settings.m_OnFullscreenChanged.push_back([&](bool bValue) { listened.push_back(bValue); });
    EXPECT_TRUE(m_Serializer.LoadObject(settings, "Settings.kms"));
    // 0.05 comes back as 0.1f because the setter raises it to its lower bound.
    EXPECT_EQ(settings.GetResolutionScale(), 0.1f);
    EXPECT_EQ(settings.m_RenderApiType, RA_VULKAN);
    EXPECT_EQ(listened, std::vector<bool>{true});
    EXPECT_FALSE(settings.IsVSyncEnabled());
    EXPECT_EQ(settings.m_sTitle, "Kestamor");

    // Zero seconds is below the smallest interval. The setter turns it into 1, and the save
    // further down puts that 1 into the file.
    m_FileSystem.SetContents("UserSettings.kmuser",
                             R"json({"Type": "UserSettings", "Data": {"Auto-Save Time(in seconds)": 0}})json");
    UserSettings user;
    user.Init(&m_Serializer, "UserSettings.kmuser");
    EXPECT_EQ(user.GetAutoSaveTime(), 1u);
    // The file loads but lacks this flag, so the constructed false stays. The true that Init
    // leaves when it finds no usable file must not be mixed into a file that was read.
    EXPECT_FALSE(user.IsAutoSaveEnabled());
    // Correcting a loaded value does not mark the object as changed, yet Save on such a clean
    // object still succeeds.
    EXPECT_FALSE(user.IsDirty());
    EXPECT_TRUE(user.Save());
    EXPECT_NE(m_FileSystem.Contents("UserSettings.kmuser").find("\"Auto-Save Time(in seconds)\": 1"),
              std::string::npos);

    m_FileSystem.SetContents("ProjectSettings.kmps",
                             R"json({"Type": "ProjectSettings", "Data": {"ContentFolderPath": "Elsewhere"}})json");
    ProjectSettings project;
    project.Init(&m_Serializer, "ProjectSettings.kmps");
    EXPECT_EQ(project.GetDefaultMap(), "Content/Worlds/Menus/SplashScreen.wld");
    EXPECT_EQ(project.GetContentFolderPath(), "Elsewhere");
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

// The object is saved through a BaseSettings reference, so the static type would give the wrong
// name. The envelope must hold the dynamic class, because a load refuses a file whose class does
// not match the object.
TEST_F(SettingsFiles, ASaveThroughTheBaseNamesTheDynamicClassAndReadsBack)
{
    UserSettings user;
    user.SetAutoSaveEnabled(true);
    user.SetAutoSaveTime(42);
    BaseSettings& base = user;
    ASSERT_TRUE(m_Serializer.SaveObject(base, "User.kmuser"));
    EXPECT_NE(m_FileSystem.Contents("User.kmuser").find("\"Type\": \"UserSettings\""), std::string::npos);

    UserSettings read;
    EXPECT_TRUE(m_Serializer.LoadObject(read, "User.kmuser"));
    EXPECT_TRUE(read.IsAutoSaveEnabled());
    EXPECT_EQ(read.GetAutoSaveTime(), 42u);
    // The text is first written under the target name plus .tmp, and a successful save must leave
    // nothing there.
    EXPECT_FALSE(m_FileSystem.Exists("User.kmuser.tmp"));
}

// One unreadable file text with the single message its load must log.
struct MalformedCase
{
    const char* m_pText;
    const char* m_pMessage;
};

TEST_F(SettingsFiles, AMalformedFileIsRefusedWithItsMessageAndChangesNothing)
{
    // The first five texts are valid JSON without a usable envelope: Type must be a string and
    // Data an object. The next two have a good envelope, but name an unknown class or one that is
    // not the object's. The last two are not JSON, and the offset tells where parsing stopped: 0
    // for the empty text, 57 for the cut one, which is its full length.
    const MalformedCase cases[] = {
        {R"json({"Data": {"Auto-Save Enabled": true}})json", "Failed parse document to class"},
        {"{}", "Failed parse document to class"},
        {"[1, 2]", "Failed parse document to class"},
        {R"json({"Type": 5, "Data": {}})json", "Failed parse document to class"},
        {R"json({"Type": "UserSettings", "Data": []})json", "Failed parse document to class"},
        {R"json({"Type": "NoSuchClass", "Data": {}})json", "Failed to parse class with name: NoSuchClass"},
        {R"json({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": {"a": 1}}})json",
         "Failed to parse class with name: PlayerPrefs, the object is a UserSettings"},
        {"", "Failed to parse JSON in User.kmuser: The document is empty. (offset 0)"},
        {R"json({"Type": "UserSettings", "Data": {"Auto-Save Enabled": tr)json",
         "Failed to parse JSON in User.kmuser: Invalid value. (offset 57)"},
    };
    for (const MalformedCase& malformed : cases)
    {
        // The log keeps growing over the rows, so each row compares just the entries added after
        // this index.
        const size_t firstEntry = m_Logger.GetEntries().size();
        m_FileSystem.SetContents("User.kmuser", malformed.m_pText);
        UserSettings user;
        // The result starts as Loaded, so the check proves that the failing load really wrote
        // Malformed into it.
        ObjectLoadResult result = ObjectLoadResult::Loaded;
        EXPECT_FALSE(m_Serializer.LoadObject(user, "User.kmuser", &result)) << malformed.m_pText;
        EXPECT_EQ(result, ObjectLoadResult::Malformed);
        EXPECT_FALSE(user.IsAutoSaveEnabled());
        EXPECT_EQ(LoggedMessages(firstEntry), std::vector<std::string>{malformed.m_pMessage}) << malformed.m_pText;
    }
    // One row names PlayerPrefs, and refusing it must not leave an instance of that class
    // registered.
    EXPECT_TRUE(PlayerPrefs::GetInstance() == nullptr);
}

// An unreadable file is first moved to a .corrupt name and only then replaced by the defaults, so
// the user's text survives. If the move fails, the defaults stay in memory and the file is not
// touched.
TEST_F(SettingsFiles, ACorruptSettingsFileIsKeptAsideBeforeTheDefaultsAreWritten)
{
    m_FileSystem.SetContents("ProjectSettings.kmps", "{\"Type\": \"ProjectSettings\", \"Da");
    ProjectSettings project;
    project.Init(&m_Serializer, "ProjectSettings.kmps");
    EXPECT_EQ(project.GetContentFolderPath(), "Content");
    EXPECT_EQ(m_FileSystem.Contents("ProjectSettings.kmps.corrupt"), "{\"Type\": \"ProjectSettings\", \"Da");
    EXPECT_EQ(m_FileSystem.Contents("ProjectSettings.kmps"), DefaultProjectSettingsText);
    const std::vector<std::string> messages = LoggedMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Unreadable settings file ProjectSettings.kmps kept as ProjectSettings.kmps.corrupt");

    // When it cannot be kept aside, it is not overwritten either.
    m_FileSystem.SetContents("UserSettings.kmuser", "not json");
    // Keeping the file aside is a rename, so this switch makes exactly that step fail.
    m_FileSystem.m_bFailRenames = true;
    UserSettings user;
    user.Init(&m_Serializer, "UserSettings.kmuser");
    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser"), "not json");
    EXPECT_TRUE(user.IsAutoSaveEnabled());
}

// A save opens a temporary file, writes it and renames it over the target. Each step is made to
// fail in turn, and the object must stay dirty with the old file intact.
TEST_F(SettingsFiles, AFailedSaveKeepsThePreviousFileAndReportsTheFailure)
{
    UserSettings user;
    user.Init(&m_Serializer, "UserSettings.kmuser");
    const std::string previous = m_FileSystem.Contents("UserSettings.kmuser");
    user.SetAutoSaveTime(30);
    EXPECT_TRUE(user.IsDirty());

    m_FileSystem.m_bFailWrites = true;
    EXPECT_FALSE(user.Save());
    EXPECT_TRUE(user.IsDirty());
    m_FileSystem.m_bFailWrites = false;
    m_FileSystem.m_bFailRenames = true;
    EXPECT_FALSE(user.Save());
    m_FileSystem.m_bFailRenames = false;
    m_FileSystem.m_bFailOpensForWriting = true;
    EXPECT_FALSE(user.Save());
    m_FileSystem.m_bFailOpensForWriting = false;

    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser"), previous);
    // The count of one shows that each failed save removed its temporary file as well.
    EXPECT_EQ(m_FileSystem.GetFiles().size(), 1u);
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);

    EXPECT_TRUE(user.Save());
    EXPECT_FALSE(user.IsDirty());
    // Without Init there is no serializer and no file name, so Save has to report failure.
    UserSettings unbound;
    EXPECT_FALSE(unbound.Save());
}
} // namespace

namespace
{
using NumberTexts = SerializerFixture;

TEST_F(NumberTexts, ZerosWithHugeExponentsReadAsZeroAndStringsKeepTheirText)
{
    // A zero with a huge exponent is still zero and must not be refused as out of range. The title
    // holds the same shapes, one of them between escaped quotes, so any treatment of number texts
    // has to leave strings alone.
    m_FileSystem.SetContents("Settings.kms", R"json({"Type": "Settings", "Data": {
        "Title": "0.0E166 \"0e999\"", "FixedTimeStep": 0.0E166, "FrameLimit": -0e-400, "ResolutionScale": 0.15e1}})json");
    Settings settings;
    EXPECT_TRUE(m_Serializer.LoadObject(settings, "Settings.kms"));
    EXPECT_EQ(settings.m_sTitle, "0.0E166 \"0e999\"");
    EXPECT_EQ(settings.m_dFixedTimeStep, 0.0);
    // Negative zero compares equal to 0.0, so this check accepts either sign.
    EXPECT_EQ(settings.m_dFrameLimit, 0.0);
    EXPECT_FLOAT_EQ(settings.GetResolutionScale(), 1.5f);
}
} // namespace

namespace
{
using SettingsFileEntries = SerializerFixture;

// The first copy gets .corrupt without a number, later ones count from .2, so an earlier copy is
// never overwritten.
TEST_F(SettingsFileEntries, EachCorruptCopyIsKeptUnderItsOwnNumber)
{
    for (const char* text : {"first", "second", "third"})
    {
        m_FileSystem.SetContents("UserSettings.kmuser", text);
        UserSettings user;
        user.Init(&m_Serializer, "UserSettings.kmuser");
    }
    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser.corrupt"), "first");
    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser.corrupt.2"), "second");
    EXPECT_EQ(m_FileSystem.Contents("UserSettings.kmuser.corrupt.3"), "third");
    EXPECT_EQ(LoggedMessages().back(),
              "Unreadable settings file UserSettings.kmuser kept as UserSettings.kmuser.corrupt.3");
}

TEST_F(SettingsFileEntries, AnEntryThatIsNoFileIsLoggedAndLeftInPlace)
{
    m_FileSystem.AddOtherEntry("UserSettings.kmuser");
    UserSettings user;
    user.Init(&m_Serializer, "UserSettings.kmuser");
    EXPECT_TRUE(user.IsAutoSaveEnabled());
    // Init and this refused save together log the message for the path just once.
    EXPECT_FALSE(user.Save());
    m_FileSystem.AddOtherEntry("Settings.kms");
    Settings settings;
    ObjectLoadResult result = ObjectLoadResult::Loaded;
    EXPECT_FALSE(m_Serializer.LoadObject(settings, "Settings.kms", &result));
    EXPECT_EQ(result, ObjectLoadResult::NotAFile);

    EXPECT_TRUE(m_FileSystem.GetFiles().empty());
    EXPECT_EQ(LoggedMessages(), (std::vector<std::string>{"Not a file, left as it is: UserSettings.kmuser",
                                                           "Not a file, left as it is: Settings.kms"}));
}

// The target is reached through a link, so the temporary file and the move belong beside the real
// file; renaming over the link would replace the link itself. A leftover .tmp must not stop the
// save.
TEST_F(SettingsFileEntries, ASafeSaveFlushesBeforeTheMoveAndWritesThroughLinks)
{
    m_FileSystem.SetContents("Real/User.kmuser", "old");
    m_FileSystem.AddLink("UserSettings.kmuser", "Real/User.kmuser");
    // Left by a save that was interrupted before its move.
    m_FileSystem.SetContents("Real/User.kmuser.tmp", "partial");
    UserSettings user;
    user.SetAutoSaveTime(7);
    ASSERT_TRUE(m_Serializer.SaveObject(user, "UserSettings.kmuser"));

    const std::string saved = m_FileSystem.Contents("Real/User.kmuser");
    EXPECT_NE(saved.find("\"Auto-Save Time(in seconds)\": 7"), std::string::npos);
    EXPECT_EQ(m_FileSystem.GetFiles().size(), 1u);
    // The flush is recorded with the temporary name and the complete text, which shows that the
    // content was flushed before it was moved into place.
    EXPECT_EQ(m_FileSystem.GetFlushes(),
              (std::vector<std::pair<std::string, std::string>>{{"Real/User.kmuser.tmp", saved}}));
}
} // namespace
