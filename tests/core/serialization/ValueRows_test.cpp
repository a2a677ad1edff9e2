// Every reflected value form: how it is written, which JSON kinds it accepts and what it keeps when
// the JSON does not fit.
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <rttr/registration>

#include "SerializerFixture.h"
#include "core/TSubclass.h"
#include "core/VColor.h"
#include "core/playerprefs/PlayerPrefs.h"

namespace
{
// PM_UNNAMED is left out of the registration below, to show what is written for a value without a
// name.
enum ProbeMode : int32_t
{
    PM_IDLE = 0,
    PM_RUNNING = 1,
    PM_UNNAMED = 7,
};

// The defaulted comparison lets the checks compare a point as a whole.
struct ProbePoint
{
    int32_t m_iX = 0;
    std::string m_sLabel;
    bool operator==(const ProbePoint&) const = default;
};

// Registered with as_object, so the reflection can create it by value, which items of a list need.
class ProbeRecord : public VClass
{
    RTTR_ENABLE(VClass)
public:
    int32_t m_iLevel = 0;
};

// Same shape as ProbeRecord, but its constructor is registered to give a shared pointer. The
// reflection then creates a wrapped item that cannot be placed in a list of plain objects, and the
// refusal test relies on that.
class SharedOnlyRecord : public VClass
{
    RTTR_ENABLE(VClass)
public:
    int32_t m_iLevel = 0;
};

class ProbeBase
{
    RTTR_ENABLE()
public:
    virtual ~ProbeBase() = default;
};

class ProbeDerived : public ProbeBase
{
    RTTR_ENABLE(ProbeBase)
};

// One member for each value form. The starting values are picked so that a refused read can be
// told from an accepted one.
struct Probe
{
    bool m_bFlag = false;
    std::string m_sText = "keep";
    float m_fFloat = 7.5f;
    double m_dDouble = 7.5;
    uint16_t m_uiU16 = 7;
    uint32_t m_uiU32 = 7;
    uint64_t m_uiU64 = 7;
    int16_t m_iI16 = 7;
    int32_t m_iI32 = 7;
    int64_t m_iI64 = 7;
    glm::vec3 m_V3{7.0f, 7.0f, 7.0f};
    glm::uvec3 m_UV3{7, 7, 7};
    glm::vec2 m_V2{7.0f, 7.0f};
    glm::uvec2 m_UV2{7, 7};
    VColor m_Color = VColor(1, 2, 3, 4);
    ProbeRecord m_Record;
    TSubclass<ProbeBase> m_Subclass;
    ProbeMode m_Mode = PM_IDLE;
    ProbePoint m_Point;
    // An 8-bit integer has no JSON form here: it is written as null, and reading a number leaves
    // it alone. The same goes for the plain object pointer after it.
    uint8_t m_uiByte = 7;
    ProbeBase* m_pOther = nullptr;
    // Starts with one item, so an empty JSON list has something to remove.
    std::vector<int32_t> m_vInts{7};
    std::array<int32_t, 2> m_aPair{7, 7};
    std::vector<std::vector<int32_t>> m_vNested;
    std::vector<ProbeRecord> m_vRecords;
    std::vector<SharedOnlyRecord> m_vSharedRecords;
    std::map<std::string, int32_t> m_mByName;
    std::map<int32_t, std::string> m_mByInt;
    std::map<float, int32_t> m_mByFloat;
    // A map with enumeration keys can be read but not written.
    std::map<ProbeMode, int32_t> m_mByMode;
    // A map whose values are lists is refused on reading, with a message.
    std::map<std::string, std::vector<int32_t>> m_mOfLists;
    std::set<int32_t> m_Set;
};

} // namespace

// The labels are the member names in the JSON and the keys the test rows use, so renaming one here
// means changing its rows as well.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<ProbeMode>("ProbeMode")(value("PM_IDLE", PM_IDLE), value("PM_RUNNING", PM_RUNNING));
    registration::class_<ProbePoint>("ProbePoint")
        .constructor<>()(policy::ctor::as_object)
        .property("X", &ProbePoint::m_iX)
        .property("Label", &ProbePoint::m_sLabel);
    registration::class_<ProbeRecord>("ProbeRecord")
        .constructor<>()(policy::ctor::as_object)
        .property("Level", &ProbeRecord::m_iLevel);
    registration::class_<SharedOnlyRecord>("SharedOnlyRecord")
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .property("Level", &SharedOnlyRecord::m_iLevel);
    registration::class_<ProbeBase>("ProbeBase").constructor<>();
    registration::class_<ProbeDerived>("ProbeDerived").constructor<>();
    registration::class_<Probe>("Probe")
        .constructor<>()(policy::ctor::as_object)
        .property("Flag", &Probe::m_bFlag)
        .property("Text", &Probe::m_sText)
        .property("Float", &Probe::m_fFloat)
        .property("Double", &Probe::m_dDouble)
        .property("U16", &Probe::m_uiU16)
        .property("U32", &Probe::m_uiU32)
        .property("U64", &Probe::m_uiU64)
        .property("I16", &Probe::m_iI16)
        .property("I32", &Probe::m_iI32)
        .property("I64", &Probe::m_iI64)
        .property("V3", &Probe::m_V3)
        .property("UV3", &Probe::m_UV3)
        .property("V2", &Probe::m_V2)
        .property("UV2", &Probe::m_UV2)
        .property("Color", &Probe::m_Color)
        .property("Record", &Probe::m_Record)
        .property("Subclass", &Probe::m_Subclass)
        .property("Mode", &Probe::m_Mode)
        .property("Point", &Probe::m_Point)
        .property("Byte", &Probe::m_uiByte)
        .property("Other", &Probe::m_pOther)
        .property("Ints", &Probe::m_vInts)
        .property("Pair", &Probe::m_aPair)
        .property("Nested", &Probe::m_vNested)
        .property("Records", &Probe::m_vRecords)
        .property("SharedRecords", &Probe::m_vSharedRecords)
        .property("ByName", &Probe::m_mByName)
        .property("ByInt", &Probe::m_mByInt)
        .property("ByFloat", &Probe::m_mByFloat)
        .property("ByMode", &Probe::m_mByMode)
        .property("OfLists", &Probe::m_mOfLists)
        .property("Set", &Probe::m_Set);
}

namespace
{
class ValueRows : public SerializerFixture
{
protected:
    // Writes one property into an empty object and returns that member's text. Forms without a
    // JSON value must still be added as null, since looking up a missing member is an error in
    // RapidJSON.
    std::string Written(const char* label)
    {
        rapidjson::Document document(rapidjson::kObjectType);
        const rttr::property property = rttr::type::get<Probe>().get_property(label);
        // Catches a mistyped label in a test row before the lookup below runs into it.
        EXPECT_TRUE(property.is_valid()) << label;
        m_Serializer.WriteProperty(document, property, m_Probe, document.GetAllocator());
        return JsonSerializer::ToCompactText(document[label]);
    }

    // ReadProperty receives the bare value, not an object with the label in it, so a row's text is
    // just the value. m_Probe keeps its state between calls, and several tests build on that.
    void Read(const char* label, const std::string& jsonText)
    {
        const rapidjson::Document json = Parse(jsonText);
        m_Serializer.ReadProperty(nullptr, json, rttr::type::get<Probe>().get_property(label), m_Probe);
    }

    Probe m_Probe;
};

struct WriteCase
{
    const char* m_pLabel;
    // Changes a fresh probe before it is written; it stays empty of effect for rows that show the
    // starting value.
    std::function<void(Probe&)> m_Set;
    const char* m_pExpected;
};

TEST_F(ValueRows, EachFormIsWrittenByTheDeclaredType)
{
    // A float is widened to double before it is written, so 0.1f shows the digits of its exact
    // value. A whole float keeps its .0, which a later read needs. NaN and infinity have no JSON
    // number and become null. A color is one number with the first component in the lowest byte: 1
    // + 2*256 + 3*65536 + 4*16777216 = 67305985. A string ends at its first NUL.
    const WriteCase cases[] = {
        {"Flag", [](Probe& p) { p.m_bFlag = true; }, "true"},
        {"Text", [](Probe& p) { p.m_sText = std::string("ab\0cd", 5); }, "\"ab\""},
        {"Float", [](Probe& p) { p.m_fFloat = 0.1f; }, "0.10000000149011612"},
        {"Float", [](Probe& p) { p.m_fFloat = 1.0f; }, "1.0"},
        {"Float", [](Probe& p) { p.m_fFloat = std::numeric_limits<float>::quiet_NaN(); }, "null"},
        {"Double", [](Probe& p) { p.m_dDouble = 1.0 / 60.0; }, "0.016666666666666668"},
        {"Double", [](Probe& p) { p.m_dDouble = std::numeric_limits<double>::infinity(); }, "null"},
        {"U16", [](Probe& p) { p.m_uiU16 = 65535; }, "65535"},
        {"U32", [](Probe& p) { p.m_uiU32 = 4294967295u; }, "4294967295"},
        {"U64", [](Probe& p) { p.m_uiU64 = 18446744073709551615ull; }, "18446744073709551615"},
        {"I16", [](Probe& p) { p.m_iI16 = -32768; }, "-32768"},
        {"I32", [](Probe& p) { p.m_iI32 = -2147483647 - 1; }, "-2147483648"},
        {"I64", [](Probe& p) { p.m_iI64 = -9000000000; }, "-9000000000"},
        {"V3", [](Probe& p) { p.m_V3 = {1.0f, 0.5f, -2.0f}; }, "[1.0,0.5,-2.0]"},
        {"UV3", [](Probe& p) { p.m_UV3 = {1, 2, 4000000000u}; }, "[1,2,4000000000]"},
        {"V2", [](Probe& p) { p.m_V2 = {0.25f, 3.0f}; }, "[0.25,3.0]"},
        {"UV2", [](Probe& p) { p.m_UV2 = {1280, 720}; }, "[1280,720]"},
        {"Color", [](Probe& p) { p.m_Color = VColor(255, 255, 255, 255); }, "4294967295"},
        {"Color", [](Probe& p) { p.m_Color = VColor(1, 2, 3, 4); }, "67305985"},
        {"Record", [](Probe& p) { p.m_Record.m_iLevel = 3; },
         "{\"EntityRef\":-1,\"ShouldInstantiate\":false,\"InstantiateType\":\"VClass\",\"IsSubClass\":false,\"IsSame\":false,"
         "\"Level\":3}"},
        {"Subclass", [](Probe& p) { p.m_Subclass.SetTypeByName("ProbeDerived"); },
         "{\"EntityRef\":-1,\"ShouldInstantiate\":false,\"InstantiateType\":\"ProbeDerived\",\"IsSubClass\":true,\"IsSame\":false}"},
        {"Mode", [](Probe& p) { p.m_Mode = PM_RUNNING; }, "\"PM_RUNNING\""},
        {"Mode", [](Probe& p) { p.m_Mode = PM_UNNAMED; }, "\"\""},
        {"Point", [](Probe& p) { p.m_Point = {5, "five"}; }, "{\"X\":5,\"Label\":\"five\"}"},
        {"Byte", [](Probe&) {}, "null"},
        {"Other", [](Probe&) {}, "null"},
    };
    for (const WriteCase& writeCase : cases)
    {
        // Each row starts from a new probe, so a value set by one row cannot show up in the next.
        m_Probe = Probe();
        writeCase.m_Set(m_Probe);
        EXPECT_EQ(Written(writeCase.m_pLabel), writeCase.m_pExpected) << writeCase.m_pLabel;
    }
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

struct ReadCase
{
    const char* m_pLabel;
    const char* m_pJson;
    // Whether the property took the JSON's value (else it must keep the fixture's value).
    bool m_bAccepted;
    // Called for accepted rows only. Refused rows leave it null, and calling an empty
    // std::function would throw.
    std::function<bool(const Probe&)> m_Check;
};

// A value that does not fit is ignored without a message, and the property keeps what it had.
// Numbers are not converted between kinds for single values, while the float vectors also take
// whole numbers.
TEST_F(ValueRows, EachFormAcceptsOnlyItsJsonKindsAndRanges)
{
    // A single float needs a fraction or an exponent, so 3.0 is taken and 3 is not, and 1e39
    // exceeds the float range. A vector is taken whole or not at all: one bad component or a wrong
    // length refuses it. The components of an unsigned vector are read as signed 32-bit numbers,
    // so -1 is taken and becomes 4294967295, while 3000000000 is refused.
    const ReadCase cases[] = {
        {"Flag", "true", true, [](const Probe& p) { return p.m_bFlag; }},
        {"Flag", "1", false, nullptr},
        {"Text", "\"a\\u0000b\"", true, [](const Probe& p) { return p.m_sText == "a"; }},
        {"Text", "3", false, nullptr},
        {"Float", "3.0", true, [](const Probe& p) { return p.m_fFloat == 3.0f; }},
        {"Float", "3", false, nullptr},
        {"Float", "1e39", false, nullptr},
        {"Float", "0.10000000149011612", true, [](const Probe& p) { return p.m_fFloat == 0.1f; }},
        {"Double", "2.5e3", true, [](const Probe& p) { return p.m_dDouble == 2500.0; }},
        {"Double", "3", false, nullptr},
        {"U16", "65535", true, [](const Probe& p) { return p.m_uiU16 == 65535; }},
        {"U16", "65536", false, nullptr},
        {"U32", "-1", false, nullptr},
        {"U32", "4294967295", true, [](const Probe& p) { return p.m_uiU32 == 4294967295u; }},
        {"U32", "4294967296", false, nullptr},
        {"U64", "18446744073709551615", true, [](const Probe& p) { return p.m_uiU64 == 18446744073709551615ull; }},
        {"U64", "1.0", false, nullptr},
        {"I16", "-32769", false, nullptr},
        {"I16", "-32768", true, [](const Probe& p) { return p.m_iI16 == -32768; }},
        {"I32", "3000000000", false, nullptr},
        {"I32", "-5", true, [](const Probe& p) { return p.m_iI32 == -5; }},
        {"I64", "-9000000000", true, [](const Probe& p) { return p.m_iI64 == -9000000000; }},
        {"I64", "18446744073709551615", false, nullptr},
        {"V3", "[1, 2.5, -3]", true, [](const Probe& p) { return p.m_V3 == glm::vec3(1.0f, 2.5f, -3.0f); }},
        {"V3", "[1, 2]", false, nullptr},
        {"V3", "[1, \"2\", 3]", false, nullptr},
        {"V3", "{}", false, nullptr},
        {"V3", "[1e39, 0, 0]", false, nullptr},
        {"V3", "[0, 0, -3.5e38]", false, nullptr},
        {"UV3", "[1, 2, -1]", true, [](const Probe& p) { return p.m_UV3 == glm::uvec3(1, 2, 4294967295u); }},
        {"UV3", "[1, 2, 3000000000]", false, nullptr},
        {"UV3", "[1, 2.0, 3]", false, nullptr},
        {"V2", "[0.5, 4]", true, [](const Probe& p) { return p.m_V2 == glm::vec2(0.5f, 4.0f); }},
        {"V2", "[0.5]", false, nullptr},
        {"V2", "[0, 1e300]", false, nullptr},
        {"UV2", "[1280, 720]", true, [](const Probe& p) { return p.m_UV2 == glm::uvec2(1280, 720); }},
        {"UV2", "[]", false, nullptr},
        {"Color", "4294967295", true, [](const Probe& p) { return p.m_Color == VColor(255, 255, 255, 255); }},
        {"Color", "-1", false, nullptr},
        {"Record", "{\"Level\": 9, \"Unknown\": 1}", true, [](const Probe& p) { return p.m_Record.m_iLevel == 9; }},
        {"Record", "[]", false, nullptr},
        {"Subclass", "{\"InstantiateType\": \"ProbeDerived\"}", true,
         [](const Probe& p) { return p.m_Subclass.GetType() == rttr::type::get<ProbeDerived>(); }},
        {"Subclass", "{\"InstantiateType\": \"Removed Class\"}", false, nullptr},
        {"Mode", "\"PM_RUNNING\"", true, [](const Probe& p) { return p.m_Mode == PM_RUNNING; }},
        {"Mode", "\"\"", false, nullptr},
        {"Mode", "1", false, nullptr},
        {"Point", "{\"X\": 4}", true, [](const Probe& p) { return p.m_Point == ProbePoint{4, ""}; }},
        {"Point", "4", false, nullptr},
        {"Byte", "3", false, nullptr},
        {"Other", "3", false, nullptr},
    };
    for (const ReadCase& readCase : cases)
    {
        m_Probe = Probe();
        // The text of the untouched property is the yardstick for refused rows: after the read it
        // must be written exactly the same. This works for each form without a comparison of its
        // own.
        const std::string untouchedText = Written(readCase.m_pLabel);
        Read(readCase.m_pLabel, readCase.m_pJson);
        const std::string written = Written(readCase.m_pLabel);
        if (readCase.m_bAccepted)
            EXPECT_TRUE(readCase.m_Check(m_Probe)) << readCase.m_pLabel << " " << readCase.m_pJson;
        else
            EXPECT_EQ(written, untouchedText) << readCase.m_pLabel << " " << readCase.m_pJson;
    }
    // Values of the wrong kind are normal in old or edited files, and none of these refusals may
    // reach the log.
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

// The values sit at limits or have no exact binary form, where a loss in either direction would
// show. The containers include an empty inner list and a record left at its defaults.
TEST_F(ValueRows, AWholeObjectRoundTrips)
{
    m_Probe.m_bFlag = true;
    m_Probe.m_sText = "text";
    m_Probe.m_fFloat = 0.1f;
    m_Probe.m_dDouble = 0.1;
    m_Probe.m_uiU16 = 65535;
    m_Probe.m_uiU32 = 4000000000u;
    m_Probe.m_uiU64 = 18446744073709551615ull;
    m_Probe.m_iI16 = -3;
    m_Probe.m_iI32 = -2000000000;
    m_Probe.m_iI64 = -9000000000;
    m_Probe.m_V3 = {0.1f, 0.2f, 0.3f};
    m_Probe.m_UV3 = {1, 2, 3};
    m_Probe.m_V2 = {0.7f, -0.7f};
    m_Probe.m_UV2 = {4, 5};
    m_Probe.m_Color = VColor(9, 8, 7, 6);
    m_Probe.m_Record.m_iLevel = 12;
    m_Probe.m_Record.m_bShouldInstantiate = true;
    m_Probe.m_Subclass.SetTypeByName("ProbeDerived");
    m_Probe.m_Mode = PM_RUNNING;
    m_Probe.m_Point = {3, "three"};
    m_Probe.m_vInts = {1, 2, 3};
    m_Probe.m_vNested = {{1}, {}, {2, 3}};
    m_Probe.m_vRecords.resize(2);
    m_Probe.m_vRecords[1].m_iLevel = 5;
    m_Probe.m_mByName = {{"b", 2}, {"a", 1}};
    m_Probe.m_mByInt = {{2, "two"}, {10, "ten"}};
    // The key goes through the text "1.500000" and comes back exactly, since 1.5 needs no more
    // than six decimals.
    m_Probe.m_mByFloat = {{1.5f, 15}};
    m_Probe.m_Set = {3, 1};

    rapidjson::Document document(rapidjson::kObjectType);
    m_Serializer.WriteProperties(document, m_Probe, rttr::type::get<Probe>(), document.GetAllocator());
    const std::string text = JsonSerializer::ToCompactText(document);

    Probe read;
    // A new probe already holds one item; cleared, the list can get its content from the JSON
    // alone.
    read.m_vInts.clear();
    const rapidjson::Document parsed = Parse(text);
    m_Serializer.ReadProperties(nullptr, parsed, read, rttr::type::get<Probe>());

    EXPECT_EQ(read.m_bFlag, true);
    EXPECT_EQ(read.m_sText, "text");
    // Exact equality holds because the float was written with the digits of its exact double
    // value, so narrowing it again gives the same float.
    EXPECT_EQ(read.m_fFloat, 0.1f);
    EXPECT_EQ(read.m_dDouble, 0.1);
    EXPECT_EQ(read.m_uiU16, 65535);
    EXPECT_EQ(read.m_uiU32, 4000000000u);
    EXPECT_EQ(read.m_uiU64, 18446744073709551615ull);
    EXPECT_EQ(read.m_iI16, -3);
    EXPECT_EQ(read.m_iI32, -2000000000);
    EXPECT_EQ(read.m_iI64, -9000000000);
    EXPECT_EQ(read.m_V3, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(read.m_UV3, glm::uvec3(1, 2, 3));
    EXPECT_EQ(read.m_V2, glm::vec2(0.7f, -0.7f));
    EXPECT_EQ(read.m_UV2, glm::uvec2(4, 5));
    EXPECT_EQ(read.m_Color, VColor(9, 8, 7, 6));
    EXPECT_EQ(read.m_Record.m_iLevel, 12);
    EXPECT_TRUE(read.m_Record.m_bShouldInstantiate);
    EXPECT_EQ(read.m_Subclass.GetType(), rttr::type::get<ProbeDerived>());
    EXPECT_EQ(read.m_Mode, PM_RUNNING);
    EXPECT_EQ(read.m_Point, (ProbePoint{3, "three"}));
    EXPECT_EQ(read.m_vInts, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(read.m_vNested, (std::vector<std::vector<int32_t>>{{1}, {}, {2, 3}}));
    ASSERT_EQ(read.m_vRecords.size(), 2u);
    EXPECT_EQ(read.m_vRecords[1].m_iLevel, 5);
    EXPECT_EQ(read.m_mByName, m_Probe.m_mByName);
    EXPECT_EQ(read.m_mByInt, m_Probe.m_mByInt);
    EXPECT_EQ(read.m_mByFloat, m_Probe.m_mByFloat);
    EXPECT_EQ(read.m_Set, m_Probe.m_Set);
    // Written and read once more, the text is the same: nothing drifts.
    rapidjson::Document again(rapidjson::kObjectType);
    // Comparing the text also covers members without a check of their own above.
    m_Serializer.WriteProperties(again, read, rttr::type::get<Probe>(), again.GetAllocator());
    EXPECT_EQ(JsonSerializer::ToCompactText(again), text);
    // The map keyed by an enumeration refuses to be written, the map of lists to be read.
    const std::string invalidKey = "Invalid key type for map, key type must be arithmetic or string";
    const std::vector<std::string> messages = LoggedMessages();
    // One message comes from the first write, one from the read and one from the second write.
    // Both maps are empty in this test, so the refusals depend on the declared types and not on
    // any entry. Reading the enumeration-keyed map adds no message.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], invalidKey);
    // Only the beginning is compared, because the type name after it is spelled differently from
    // one standard library to another.
    EXPECT_EQ(messages[1].rfind("Associative containers cannot have containers as their value. See type: std::map<", 0),
              0u);
    EXPECT_EQ(messages[2], invalidKey);
}

// Like WriteCase, but for containers: how to fill one, and the text it must give.
struct ContainerCase
{
    const char* m_pLabel;
    std::function<void(Probe&)> m_Set;
    const char* m_pWritten;
};

TEST_F(ValueRows, ContainersAreWrittenInTheirOrderWithKeysAsText)
{
    // Maps and sets are written in the order of their keys, not of their texts: the integer 2
    // comes before 10, although "10" sorts first as text. A float key is spelled with six
    // decimals. A set has keys but no values, so it becomes an object whose members are null.
    const ContainerCase cases[] = {
        {"Ints", [](Probe& p) { p.m_vInts.clear(); }, "[]"},
        {"Ints", [](Probe& p) { p.m_vInts = {3, 1}; }, "[3,1]"},
        {"Nested", [](Probe& p) { p.m_vNested = {{1, 2}, {}}; }, "[[1,2],[]]"},
        {"ByName", [](Probe&) {}, "{}"},
        {"ByName", [](Probe& p) { p.m_mByName = {{"b", 1}, {"a", 2}}; }, "{\"a\":2,\"b\":1}"},
        {"ByInt", [](Probe& p) { p.m_mByInt = {{10, "x"}, {2, "y"}}; }, "{\"2\":\"y\",\"10\":\"x\"}"},
        {"ByFloat", [](Probe& p) { p.m_mByFloat = {{1.5f, 1}}; }, "{\"1.500000\":1}"},
        {"Set", [](Probe& p) { p.m_Set = {2, 1}; }, "{\"1\":null,\"2\":null}"},
    };
    for (const ContainerCase& containerCase : cases)
    {
        m_Probe = Probe();
        containerCase.m_Set(m_Probe);
        EXPECT_EQ(Written(containerCase.m_pLabel), containerCase.m_pWritten) << containerCase.m_pLabel;
    }
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

// The reads build on each other. The list takes the array's length, and an item that does not fit
// stays at the default of its type, here 0 because the list was empty before. A value that is no
// array leaves the earlier content in place.
TEST_F(ValueRows, ReadingSequencesReplacesTheirLength)
{
    Read("Ints", "[]");
    EXPECT_TRUE(m_Probe.m_vInts.empty());
    Read("Ints", "[4, \"x\", 6]");
    EXPECT_EQ(m_Probe.m_vInts, (std::vector<int32_t>{4, 0, 6}));
    Read("Ints", "{}");
    EXPECT_EQ(m_Probe.m_vInts, (std::vector<int32_t>{4, 0, 6}));
    // The 5 is no list, so its place is filled with an empty inner list and the items after it
    // keep their index.
    Read("Nested", "[[1], 5, [2]]");
    EXPECT_EQ(m_Probe.m_vNested, (std::vector<std::vector<int32_t>>{{1}, {}, {2}}));
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

// A std::array cannot change its length, so a sequence of another size is refused as a whole: [5]
// does not even set the first item.
TEST_F(ValueRows, AFixedSizeArrayIsReadOnlyFromASequenceOfItsSize)
{
    Read("Pair", "[3, 4]");
    EXPECT_EQ(m_Probe.m_aPair, (std::array<int32_t, 2>{3, 4}));
    for (const char* szOtherSize : {"[5]", "[1, 2, 3]", "[]"})
    {
        Read("Pair", szOtherSize);
        EXPECT_EQ(m_Probe.m_aPair, (std::array<int32_t, 2>{3, 4})) << szOtherSize;
    }
    EXPECT_EQ(Written("Pair"), "[3,4]");
}

// The steps run in the order of the messages checked at the end, so a step added or moved here
// shifts the indexes there.
TEST_F(ValueRows, EachContainerRefusalIsLoggedWithItsMessage)
{
    m_Probe.m_mByMode = {{PM_RUNNING, 1}};
    // The entry is present but its key has no text form for the writer, so the map comes out empty
    // with the first message.
    EXPECT_EQ(Written("ByMode"), "{}");

    m_Probe.m_mByName = {{"a", 1}};
    // Reading adds to a map and does not clear it first. The key a exists and keeps its 1, b is
    // inserted, and c has no number. The first and the last each log the same message.
    Read("ByName", "{\"a\": 5, \"b\": 2, \"c\": \"not a number\"}");
    EXPECT_EQ(m_Probe.m_mByName, (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}}));

    // A key must be a number from start to end: "1x" is refused instead of being read as 1, and 3
    // still goes in after it.
    Read("ByInt", "{\"1x\": \"bad key\", \"3\": \"three\"}");
    EXPECT_EQ(m_Probe.m_mByInt, (std::map<int32_t, std::string>{{3, "three"}}));

    // Without this the key would already be present, and the insertion would be refused just as a
    // was above.
    m_Probe.m_mByMode.clear();
    // In this direction the enumeration key works: the name is turned back into its value, and
    // nothing is logged.
    Read("ByMode", "{\"PM_RUNNING\": 4}");
    EXPECT_EQ(m_Probe.m_mByMode, (std::map<ProbeMode, int32_t>{{PM_RUNNING, 4}}));

    m_Probe.m_mOfLists = {{"kept", {1}}};
    // The refusal comes before any change, so the entry that was there remains and x is not added.
    Read("OfLists", "{\"x\": [1]}");
    EXPECT_EQ(m_Probe.m_mOfLists.size(), 1u);

    // The list still grows to the array's length, but the item keeps its default level 0, because
    // the object made for it comes wrapped in a shared pointer.
    Read("SharedRecords", "[{\"Level\": 3}]");
    ASSERT_EQ(m_Probe.m_vSharedRecords.size(), 1u);
    EXPECT_EQ(m_Probe.m_vSharedRecords[0].m_iLevel, 0);

    const std::vector<std::string> messages = LoggedMessages();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0], "Invalid key type for map, key type must be arithmetic or string");
    EXPECT_EQ(messages[1].rfind("Failed to set associative container item. See type: ", 0), 0u);
    // The message names the container's type and not the key, so the refusals of a and c read
    // alike.
    EXPECT_EQ(messages[1], messages[2]);
    EXPECT_EQ(messages[3].rfind("Failed to set associative container item. See type: ", 0), 0u);
    EXPECT_EQ(messages[4].rfind("Associative containers cannot have containers as their value. See type: ", 0), 0u);
    EXPECT_EQ(messages[5], "Wrapped container items aren't supported, make sure policy::ctor::as_object is set on "
                           "container items. See type: SharedOnlyRecord");
}

// The variant holds a pointer to the base Pair, so the writer has to find the dynamic type itself.
// A pair type it does not know and a null pointer both give an empty object.
TEST_F(ValueRows, PreferencePairsAreWrittenByTheirDynamicType)
{
    struct OtherPair : PlayerPrefs::Pair
    {
    };
    // The document only lends its allocator to the values written below, so it has to outlive
    // them.
    rapidjson::Document document;
    auto written = [&](PlayerPrefs::Pair* pPair) {
        rapidjson::Value json;
        m_Serializer.WriteValue(rttr::variant(pPair), json, document.GetAllocator());
        return JsonSerializer::ToCompactText(json);
    };
    PlayerPrefs::PlayerPair<int> intPair(3);
    PlayerPrefs::PlayerPair<float> floatPair(0.5f);
    PlayerPrefs::PlayerPair<std::string> stringPair("x");
    OtherPair other;
    EXPECT_EQ(written(&intPair), "3");
    EXPECT_EQ(written(&floatPair), "0.5");
    EXPECT_EQ(written(&stringPair), "\"x\"");
    EXPECT_EQ(written(&other), "{}");
    EXPECT_EQ(written(nullptr), "{}");
}
} // namespace

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"

namespace
{
TEST_F(ValueRows, EntityAndComponentReferencesAreWrittenAsEntityIds)
{
    // The world is declared first and is therefore destroyed last, after the entity that points to
    // it.
    World world(nullptr);
    Entity entity(&world);
    rapidjson::Document document;
    auto written = [&](const rttr::variant& value) {
        rapidjson::Value json;
        m_Serializer.WriteValue(value, json, document.GetAllocator());
        return JsonSerializer::ToCompactText(json);
    };
    // The id is taken from the entity, so the test does not depend on how ids are handed out.
    const std::string id = std::to_string(entity.GetId());
    EXPECT_EQ(written(rttr::variant(&entity)), id);
    // A component is written as the id of the entity it belongs to, the same text as the entity
    // itself.
    EXPECT_EQ(written(rttr::variant(entity.GetTransform())), id);
    // The cast gives the variant a pointer type even for null; by that type the writer picks the
    // form and gives -1 for no entity.
    EXPECT_EQ(written(rttr::variant(static_cast<Entity*>(nullptr))), "-1");
    EXPECT_EQ(written(rttr::variant(static_cast<Transform*>(nullptr))), "-1");

    ProbeRecord record;
    record.m_pEntityRef = &entity;
    // The comma after the id belongs to the check: without it an id of 1 would also match a text
    // starting with 12.
    EXPECT_EQ(written(rttr::variant(record)).rfind("{\"EntityRef\":" + id + ",", 0), 0u);
}
} // namespace
