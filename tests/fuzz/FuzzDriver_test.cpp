// Runs the fuzz targets as ordinary tests: every seed, then a fixed number of mutations of the seeds
// from a fixed random seed, so that a failure reproduces on every run. Under AddressSanitizer any
// out-of-bounds access, leak or crash fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target linked into the binary. The settings and document targets both define
// this symbol, so a binary can hold only one of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

namespace
{
// Besides well-formed files, the seeds hold an unknown type, an array where an object is usual,
// deep nesting, cut-off text and bytes that are not valid UTF-8. The numbers lie at the edges of a
// double: 0.01e-323 is below its smallest positive value and 1.8e308 above its largest. The last
// seed gives its length, 35, because a plain literal would end at the embedded NUL after 32
// characters and lose the braces behind it.
const std::vector<std::string> SettingsSeeds = {
    R"json({"Type": "Settings", "Data": {"Title": "Kestamor", "ResolutionScale": 0.05, "RenderApiType":
        "RA_VULKAN", "FixedTimeStep": 0.016666666666666668, "InitialWindowSize": [1280, 720], "Fullscreen": true}})json",
    R"json({"Type": "ProjectSettings", "Data": {"DefaultMap": "Content/Worlds/A.wld", "ContentFolderPath": "C"}})json",
    R"json({"Type": "UserSettings", "Data": {"Auto-Save Enabled": true, "Auto-Save Time(in seconds)": 0}})json",
    R"json({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": {"A": 1, "b": "x", "C": 0.5, "D": {}, "E": [1]}}})json",
    R"json({"Type": "PlayerPrefs", "Data": {"PlayerPreferences": [1, 2]}})json",
    R"json({"Type": "NoSuchClass", "Data": {}})json",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
    "",
    "{",
    "\"\\u0000\"",
    R"json({"Type": "Settings", "Data": {"FixedTimeStep": 0.)json" + std::string(348, '0') + "1}}",
    R"json({"Type": "Settings", "Data": {"FixedTimeStep": 0.01e-323, "FrameLimit": 0.01e-322, "Title": 1.8e308}})json",
    "{\"Type\": \"Settings\", \"Data\": {\"Title\": \"\xC3\", \"\xFF\": 1}}",
    std::string("{\"Type\": \"Settings\", \"Data\": {}}\0{}", 35),
};

// The first world has a 3 by 2 chunk grid and so lists six chunks; the second keeps its root
// entities directly under the world, and the third is empty. The prefabs repeat ID 12 in a
// grandchild, name a component type that is an entity class, leave one component without a type
// and put a number among the children.
const std::vector<std::string> WorldAndPrefabSeeds = {
    R"json({"Version":1.1,"World":{"GroundTexture":"G.png","Physics":{"MaxParticles":10,"VoxelSize":1,"GridSize":[768,128,768]},
        "ChunkData":{"ChunkGrid":[3,2],"ChunkSize":[256,256],"CameraChunkIndex":[1,1],"Chunks":[{"RootEntities":[]},
        {"RootEntities":[]},{"RootEntities":[]},{"RootEntities":[{"EntityType":"Camera","ID":5,"IsMainCamera":true,
        "Components":[{"ComponentType":"Transform","World Position":[300.0,1.0,300.0]},{"ComponentType":"BoxCollider",
        "Voxel Precise Collision":true}],"Children":[{"EntityType":"Entity","ID":6,"Tags":["a"]}]}]},
        {"RootEntities":[{"EntityType":"Entity","ID":7}]},{"RootEntities":[]}]}}})json",
    R"json({"Version":1.02,"World":{"GroundTexture":"","Physics":{"MaxParticles":1,"VoxelSize":2,"GridSize":[64.5,16,64]},
        "RootEntities":[{"EntityType":"Entity","ID":3,"Name":"N","Enabled":false,"Static":true,"Children":[
        {"EntityType":"Camera","ID":4,"Children":[]}]},{"EntityType":"Nope"}]}})json",
    R"json({"Version":1.05,"World":{}})json",
    R"json({"Prefab":{"EntityType":"Entity","ID":12,"Name":"P","Persistent":true,"Components":[{"ComponentType":
        "Transform","Local Scale":[2,2,2]},{"ComponentType":"Collider"},{"ComponentType":"Camera"},{}],"Children":[
        {"EntityType":"Entity","ID":13,"Children":[{"EntityType":"Entity","ID":12}]}]}})json",
    R"json({"Prefab":{"EntityType":"Camera","IsMainCamera":true,"Children":[7,{"EntityType":"Camera"}]}})json",
};

// Byte flips, insertions of JSON punctuation, deletions, truncations and splices of two seeds.
std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& random)
{
    // Structural characters, digits and number signs, the first letters of true, false and null,
    // and the start of a unicode escape: one inserted character can change how the rest is parsed.
    static const char Punctuation[] = "{}[]\":,0123456789.eE-+ tfn\\u";
    // Taking the generator's raw output modulo the size keeps the sequence the same across
    // standard libraries, which the standard's distributions do not promise.
    std::string text = seeds[random() % seeds.size()];
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int step = 0; step < steps; ++step)
    {
        // Empty text, from the empty seed or an earlier truncation, gets position 0 and avoids a
        // modulo by zero. Insertions and splices can then make it grow again.
        const size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 5)
        {
        case 0:
            if (!text.empty())
                text[at] = static_cast<char>(random() % 256);
            break;
        case 1:
            // The array's size counts the terminating NUL, so one is subtracted to keep it out of
            // the choice.
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                        Punctuation[random() % (sizeof(Punctuation) - 1)]);
            break;
        case 2:
            // Erase stops at the end of the text, so a count of 8 at the last character removes
            // just that one.
            if (!text.empty())
                text.erase(at, 1 + random() % 8);
            break;
        case 3:
            // The position lies below the length, so text that is not empty loses at least its
            // last character; position 0 empties it.
            text.resize(at);
            break;
        default:
        {
            const std::string& other = seeds[random() % seeds.size()];
            // Joins the head of this text to the tail of a seed. The other seed may be the empty
            // one, which needs the same guard against a modulo by zero.
            text = text.substr(0, at) + other.substr(other.empty() ? 0 : random() % other.size());
            break;
        }
        }
    }
    return text;
}

// Passes the length along, so NUL bytes inside the input reach the target.
void Feed(const std::string& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Nothing is asserted: the test passes when the target returns from every input, whether it
// refused or read it.
TEST(SettingsFuzz, SeedsAndTheirMutationsAreRefusedOrReadWithoutHarm)
{
    for (const std::string& seed : SettingsSeeds)
        Feed(seed);
    // One generator serves the whole loop, so each input depends on all draws before it. Adding a
    // seed or a draw in Mutate changes the inputs that follow.
    std::mt19937 random(20240611u);
    for (int i = 0; i < 10000; ++i)
        Feed(Mutate(SettingsSeeds, random));
}

TEST(DocumentFuzz, WorldAndPrefabSeedsAndTheirMutationsAreRefusedOrReadWithoutHarm)
{
    for (const std::string& seed : WorldAndPrefabSeeds)
        Feed(seed);
    std::mt19937 random(20240612u);
    // Each round starts again from an unchanged seed, so mutations do not pile up beyond the four
    // steps of one call.
    for (int i = 0; i < 4000; ++i)
        Feed(Mutate(WorldAndPrefabSeeds, random));
}
} // namespace
