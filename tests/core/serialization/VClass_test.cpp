// Reflected type references: which classes a reference accepts and what it instantiates.
#include <gtest/gtest.h>

#include <rttr/registration>

#include "core/TSubclass.h"

namespace
{
// The static counter goes up once per destroyed object, derived ones included, so a test can see
// when instances are released.
class Creature
{
    RTTR_ENABLE()
public:
    virtual ~Creature() { ++s_iDeleted; }
    static inline int s_iDeleted = 0;
};

class Spider : public Creature
{
    RTTR_ENABLE(Creature)
};

class Stranger
{
    RTTR_ENABLE()
public:
    virtual ~Stranger() = default;
};

// Derives from VClass itself, so a plain VClass reference can be narrowed to it.
class NarrowRecord : public VClass
{
    RTTR_ENABLE(VClass)
};
} // namespace

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Creature>("Creature").constructor<>()(policy::ctor::as_raw_ptr);
    registration::class_<Spider>("Spider Creature").constructor<>()(policy::ctor::as_raw_ptr);
    registration::class_<Stranger>("Stranger").constructor<>();
    registration::class_<NarrowRecord>("NarrowRecord").constructor<>()(policy::ctor::as_object);
}

namespace
{
TEST(TSubclass, AcceptsOnlyItsBaseAndDerivedClasses)
{
    TSubclass<Creature> reference;
    EXPECT_TRUE(reference.IsSubClass());
    EXPECT_EQ(reference.GetType(), rttr::type::get<Creature>());
    EXPECT_EQ(reference.GetInstantiateType(), "Creature");
    EXPECT_TRUE(reference.IsSame());

    // The lookup uses the registered name, which contains a space and differs from the C++ class
    // name.
    reference.SetTypeByName("Spider Creature");
    EXPECT_EQ(reference.GetType(), rttr::type::get<Spider>());
    EXPECT_FALSE(reference.IsSame());

    // Refused, but the selected class has already been reset to the base; the name stays.
    reference.SetTypeByName("Stranger");
    EXPECT_EQ(reference.GetType(), rttr::type::get<Creature>());
    EXPECT_EQ(reference.GetInstantiateType(), "Spider Creature");

    reference.SetInstantiateType(rttr::type::get<Stranger>());
    EXPECT_EQ(reference.GetType(), rttr::type::get<Creature>());
    reference.SetInstantiateType(rttr::type::get<Spider>());
    EXPECT_EQ(reference.GetInstantiateType(), "Spider Creature");
    EXPECT_EQ(reference.GetInnerType(), rttr::type::get<Creature>());
}

// Once narrowed to NarrowRecord, the reference refuses VClass, because a base is not derived from
// the current type. Unlike the TSubclass above, a refusal here leaves the selected type as it was.
TEST(VClass, ANarrowedReferenceCannotBeWidenedByName)
{
    VClass reference;
    EXPECT_FALSE(reference.IsSubClass());
    EXPECT_EQ(reference.GetInstantiateType(), "VClass");
    reference.SetTypeByName("NarrowRecord");
    EXPECT_EQ(reference.GetType(), rttr::type::get<NarrowRecord>());
    reference.SetTypeByName("VClass");
    EXPECT_EQ(reference.GetType(), rttr::type::get<NarrowRecord>());
    reference.SetInstantiateType(rttr::type::get<Creature>());
    EXPECT_EQ(reference.GetType(), rttr::type::get<NarrowRecord>());
    EXPECT_FALSE(reference.Instantiate());
}

TEST(TSubclass, InstancesAreOwnedAndNeverShared)
{
    // The counter is static and shared by the tests in this program, so it starts again from zero.
    Creature::s_iDeleted = 0;
    {
        TSubclass<Creature> reference;
        reference.SetTypeByName("Spider Creature");
        ASSERT_TRUE(reference.InstantiateSelected());
        EXPECT_NE(dynamic_cast<Spider*>(reference.GetInstance()), nullptr);

        // The copy must create its own Spider; sharing the pointer would delete one instance
        // twice.
        const TSubclass<Creature> copy(reference);
        ASSERT_NE(copy.GetInstance(), nullptr);
        EXPECT_NE(copy.GetInstance(), reference.GetInstance());
        EXPECT_NE(dynamic_cast<Spider*>(copy.GetInstance()), nullptr);

        // InstantiateSelected made a Spider, whereas Instantiate makes an instance that is none,
        // and the Spider it replaces is deleted: count 1.
        ASSERT_TRUE(reference.Instantiate());
        EXPECT_EQ(dynamic_cast<Spider*>(reference.GetInstance()), nullptr);
        EXPECT_EQ(Creature::s_iDeleted, 1);
    }
    // At the end of the block the copy's Spider and the reference's second instance go too, which
    // makes 3.
    EXPECT_EQ(Creature::s_iDeleted, 3);
}
} // namespace
