// Typed access beside the reflection: a property registered with it loads into the same object, and
// writes the same text, as through the reflection, for every value kind, when it is declared on a base
// class of the object and the object is held through another base; a property registered without it
// still loads.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <rttr/registration>

#include "SerializerFixture.h"
#include "core/VColor.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonHelpers.h"
#include "core/serialization/PropertyTable.h"
#include "core/serialization/TypedAccess.h"

namespace
{
// Its data takes up the start of a KindsHolder, so the Kinds part gets a different address than
// the whole object.
class Padding
{
    RTTR_ENABLE()
public:
    virtual ~Padding() = default;
    int64_t m_iPadding = 7;
};

// One member for each value kind the typed access handles. The starting values, mostly 7 and
// "keep", make it visible when a refused value was written after all.
class Kinds
{
    RTTR_ENABLE()
public:
    // The object owns its pair and deletes it here, so an object that has loaded one must not be
    // copied: both copies would delete the same pair.
    virtual ~Kinds() { delete m_pPair; }

    // The name and the position are private and registered by getter and setter, which covers
    // properties that have no member address to work with.
    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& sName) { m_sName = sName; }
    const glm::vec3& GetPosition() const { return m_Position; }
    void SetPosition(const glm::vec3& position) { m_Position = position; }

    bool m_bFlag = false;
    std::string m_sText = "keep";
    std::vector<std::string> m_vTexts{"a", "b", "c"};
    float m_fFloat = 7.5f;
    double m_dDouble = 7.5;
    uint16_t m_uiU16 = 7;
    uint32_t m_uiU32 = 7;
    uint64_t m_uiU64 = 7;
    int16_t m_iI16 = 7;
    int32_t m_iI32 = 7;
    int64_t m_iI64 = 7;
    glm::vec3 m_V3{7.0f};
    glm::uvec3 m_UV3{7};
    glm::vec2 m_V2{7.0f};
    glm::uvec2 m_UV2{7};
    VColor m_Color = VColor(1, 2, 3, 4);
    PlayerPrefs::Pair* m_pPair = nullptr;

private:
    std::string m_sName = "keep";
    glm::vec3 m_Position{7.0f};
};

// The values' base is not the first, so its object lies past the start of the holder's.
class KindsHolder : public Padding, public Kinds
{
    // Both bases are named so that the reflection lists their properties for the holder and can
    // convert between the parts.
    RTTR_ENABLE(Padding, Kinds)
public:
    bool m_bOwn = false;
    // Registered without KM_PROPERTY, so it has no typed access and has to load through the
    // reflection.
    float m_fUntyped = 7.5f;
};
} // namespace

// KM_PROPERTY takes the member, or the getter and setter, in parentheses, so that the comma
// between the two does not split the macro argument. Untyped uses plain property on purpose; the
// test expects it to be the one entry without typed access.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Padding>("TypedPadding").KM_PROPERTY("Padding", (&Padding::m_iPadding));
    registration::class_<Kinds>("TypedKinds")
        .KM_PROPERTY("Flag", (&Kinds::m_bFlag))
        .KM_PROPERTY("Text", (&Kinds::m_sText))
        .KM_PROPERTY("Texts", (&Kinds::m_vTexts))
        .KM_PROPERTY("Float", (&Kinds::m_fFloat))
        .KM_PROPERTY("Double", (&Kinds::m_dDouble))
        .KM_PROPERTY("U16", (&Kinds::m_uiU16))
        .KM_PROPERTY("U32", (&Kinds::m_uiU32))
        .KM_PROPERTY("U64", (&Kinds::m_uiU64))
        .KM_PROPERTY("I16", (&Kinds::m_iI16))
        .KM_PROPERTY("I32", (&Kinds::m_iI32))
        .KM_PROPERTY("I64", (&Kinds::m_iI64))
        .KM_PROPERTY("V3", (&Kinds::m_V3))
        .KM_PROPERTY("UV3", (&Kinds::m_UV3))
        .KM_PROPERTY("V2", (&Kinds::m_V2))
        .KM_PROPERTY("UV2", (&Kinds::m_UV2))
        .KM_PROPERTY("Color", (&Kinds::m_Color))
        .KM_PROPERTY("Pair", (&Kinds::m_pPair))
        .KM_PROPERTY("Name", (&Kinds::GetName, &Kinds::SetName))
        .KM_PROPERTY("Position", (&Kinds::GetPosition, &Kinds::SetPosition));
    registration::class_<KindsHolder>("TypedKindsHolder")
        .KM_PROPERTY("Own", (&KindsHolder::m_bOwn))
        .property("Untyped", &KindsHolder::m_fUntyped);
}

namespace
{
// Two loaded objects hold different pair pointers, so pairs are compared as text made of the
// dynamic type and the value. An int 3 and a float 3 therefore differ, and a null pointer gives
// "none".
std::string PairText(const PlayerPrefs::Pair* pPair)
{
    if (const auto* pInt = dynamic_cast<const PlayerPrefs::PlayerPair<int>*>(pPair))
        return "int " + std::to_string(pInt->m_Value);
    if (const auto* pFloat = dynamic_cast<const PlayerPrefs::PlayerPair<float>*>(pPair))
        return "float " + std::to_string(pFloat->m_Value);
    if (const auto* pString = dynamic_cast<const PlayerPrefs::PlayerPair<std::string>*>(pPair))
        return "string " + pString->m_Value;
    return pPair ? "other" : "none";
}

// A property added to Kinds or KindsHolder needs a line here too, or a difference in it goes
// unnoticed.
void ExpectSameObject(const KindsHolder& typed, const KindsHolder& reflected)
{
    EXPECT_EQ(typed.m_iPadding, reflected.m_iPadding);
    EXPECT_EQ(typed.m_bFlag, reflected.m_bFlag);
    EXPECT_EQ(typed.m_sText, reflected.m_sText);
    EXPECT_EQ(typed.m_vTexts, reflected.m_vTexts);
    EXPECT_EQ(typed.m_fFloat, reflected.m_fFloat);
    EXPECT_EQ(typed.m_dDouble, reflected.m_dDouble);
    EXPECT_EQ(typed.m_uiU16, reflected.m_uiU16);
    EXPECT_EQ(typed.m_uiU32, reflected.m_uiU32);
    EXPECT_EQ(typed.m_uiU64, reflected.m_uiU64);
    EXPECT_EQ(typed.m_iI16, reflected.m_iI16);
    EXPECT_EQ(typed.m_iI32, reflected.m_iI32);
    EXPECT_EQ(typed.m_iI64, reflected.m_iI64);
    EXPECT_EQ(typed.m_V3, reflected.m_V3);
    EXPECT_EQ(typed.m_UV3, reflected.m_UV3);
    EXPECT_EQ(typed.m_V2, reflected.m_V2);
    EXPECT_EQ(typed.m_UV2, reflected.m_UV2);
    EXPECT_EQ(typed.m_Color, reflected.m_Color);
    EXPECT_EQ(PairText(typed.m_pPair), PairText(reflected.m_pPair));
    EXPECT_EQ(typed.GetName(), reflected.GetName());
    EXPECT_EQ(typed.GetPosition(), reflected.GetPosition());
    EXPECT_EQ(typed.m_bOwn, reflected.m_bOwn);
    EXPECT_EQ(typed.m_fUntyped, reflected.m_fUntyped);
}

class TypedAccessTest : public SerializerFixture
{
protected:
    const rttr::type m_Type = rttr::type::get<KindsHolder>();

    // Each property through the reflection's own set, as every property was read before typed access.
    static void ReadReflected(const rapidjson::Value& json, const rttr::instance& holder, const PropertyTable& table)
    {
        for (const PropertyTable::Entry& entry : table.GetEntries())
        {
            // A member the JSON lacks is skipped and keeps its current value, which lets a row
            // list just a few properties.
            const rapidjson::Value* pMember = JsonHelpers::FindMemberValue(json, entry.m_Name.data(), entry.m_Name.size());
            if (pMember)
                entry.m_pCodec->m_pReadInto(*pMember, entry.m_Property, holder);
        }
    }
};

// Each row is read into two fresh objects, once by the serializer and once through the reflection,
// and the objects and their written texts must match. A final look at fixed values rules out that
// both ways agree merely because neither read anything.
TEST_F(TypedAccessTest, EveryKindLoadsAndWritesAsThroughTheReflection)
{
    const PropertyTable& table = PropertyTable::Of(m_Type);
    for (const PropertyTable::Entry& entry : table.GetEntries())
    {
        // ReadReflected uses the codec without checking it, so a missing one has to end the test
        // here.
        ASSERT_NE(entry.m_pCodec, nullptr) << entry.m_Name;
        EXPECT_EQ(entry.m_pTypedAccess != nullptr, entry.m_Name != "Untyped") << entry.m_Name;
    }

    // The rows lean on limits: 65535 fits U16 while 65536 does not, and 1e39 is too large for a
    // float while 1e30 is not. For the list, x, 4, z, w read over a, b, c gives x, b, z, w.
    const char* const rows[] = {
        // Every value taken.
        R"({"Padding":5,"Flag":true,"Text":"a\u0000b","Texts":["x","y"],"Float":2.5,"Double":0.25,"U16":65535,
            "U32":4294967295,"U64":18446744073709551615,"I16":-32768,"I32":-5,"I64":-9000000000,"V3":[1,2.5,-3],
            "UV3":[1,2,3],"V2":[0.5,1],"UV2":[4,5],"Color":67305985,"Pair":3,"Name":"n","Position":[1,2,3],
            "Own":true,"Untyped":1.5})",
        // Every value refused but for the list, which keeps its current item where it holds no string.
        R"({"Padding":"x","Flag":1,"Text":3,"Texts":["x",4,"z","w"],"Float":3,"Double":3,"U16":65536,"U32":-1,
            "U64":1.0,"I16":-32769,"I32":3000000000,"I64":18446744073709551615,"V3":[1,2],"UV3":[1,2.5,3],
            "V2":"v","UV2":[1,-1],"Color":-1,"Pair":true,"Name":5,"Position":[1,"a",3],"Own":0,"Untyped":"u"})",
        // Another order (found by name), a string and a float pair, an empty list.
        R"({"Untyped":2.5,"Pair":"s","Texts":[],"Own":true,"Name":"","Padding":-3,"Flag":true})",
        R"({"Pair":2.5,"V3":[1e30,0,-0.5],"Float":1e39,"Texts":"none"})",
    };
    for (const char* pRow : rows)
    {
        SCOPED_TRACE(pRow);
        const rapidjson::Document json = Parse(pRow);
        KindsHolder typed;
        KindsHolder reflected;
        // The object is passed as its first base. The Kinds properties lie in the second base, so
        // the access has to move the pointer to that part first; using the address as it stands
        // would hit Padding's data.
        Padding* pTyped = &typed;
        Padding* pReflected = &reflected;
        m_Serializer.ReadProperties(nullptr, json, rttr::instance(pTyped), m_Type);
        ReadReflected(json, rttr::instance(pReflected), table);
        ExpectSameObject(typed, reflected);

        rapidjson::Document typedWrite(rapidjson::kObjectType);
        m_Serializer.WriteProperties(typedWrite, rttr::instance(pTyped), m_Type, typedWrite.GetAllocator());
        rapidjson::Document reflectedWrite(rapidjson::kObjectType);
        // Both texts are written from the same object, in table order, so a difference can come
        // only from the way of writing.
        for (const PropertyTable::Entry& entry : table.GetEntries())
            m_Serializer.WriteProperty(reflectedWrite, entry.m_Property, rttr::instance(pTyped),
                                       reflectedWrite.GetAllocator());
        EXPECT_EQ(JsonSerializer::ToCompactText(typedWrite), JsonSerializer::ToCompactText(reflectedWrite));
    }

    KindsHolder loaded;
    Padding* pLoaded = &loaded;
    // The parsed document is a temporary that lives until the end of this statement, which is long
    // enough for the read.
    m_Serializer.ReadProperties(nullptr, Parse(rows[0]), rttr::instance(pLoaded), m_Type);
    EXPECT_EQ(loaded.m_iPadding, 5);
    EXPECT_EQ(loaded.m_vTexts, std::vector<std::string>({"x", "y"}));
    EXPECT_EQ(loaded.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(loaded.m_bOwn);
    EXPECT_EQ(loaded.m_fUntyped, 1.5f);
    EXPECT_EQ(PairText(loaded.m_pPair), "int 3");
}
} // namespace
