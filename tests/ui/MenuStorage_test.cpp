// What worlds and prefabs keep of a menu: the canvas as its own entity type, the components'
// properties and the references between them, connected again after reading.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "UITestSupport.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/serialization/JsonSerializer.h"
#include "ui/UIButton.h"
#include "ui/UISlider.h"

namespace
{
using MenuStorageTest = MenuTest;

// The first component of the type among the entity's children.
template <typename T>
T* ChildComponent(const Entity* pEntity)
{
    // Looks at direct children in their order and no deeper, so a slider's own sprites are found
    // from the slider's entity and not from the canvas.
    for (const Entity* pChild : pEntity->GetChildren())
        if (T* pFound = pChild->FindComponent<T>())
            return pFound;
    return nullptr;
}

TEST_F(MenuStorageTest, AStoredMenuComesBackWithItsPropertiesAndLinks)
{
    Canvas* pCanvas = AddCanvas();
    pCanvas->SetNavigatable(false);
    auto* pFirst = AddItem<UIButton>(pCanvas);
    pFirst->m_pFocusedObject = AddEntity(pFirst->GetOwner());
    Entity* pSliderEntity = AddEntity(pCanvas);
    auto* pSlider = pSliderEntity->AddComponent<UISlider>();
    pSlider->m_pBackground = AddEntity(pSliderEntity)->AddComponent<SpriteRenderer>();
    pSlider->m_pHandle = AddEntity(pSliderEntity);
    // A new slider has the value 0 and an interval of 30 ms, so 0.3 and 50 in the copy can come
    // only from the document.
    pSlider->SetValue(0.3f);
    pSlider->SetStepSize(0.02f);
    pSlider->SetStepIntervalMs(50.0f);
    pSlider->SetOrientation(EO_VERTICAL);
    pSlider->SetInverted(true);
    pSlider->m_bDefaultFocus = true;
    // The links run both ways between siblings. Whichever is read first refers to one that does
    // not exist yet, so links can be connected only after both have been read.
    pFirst->m_pNavigationDown = pSlider;
    pSlider->m_pNavigationUp = pFirst;
    m_pWorld->PreTick();

    JsonSerializer& serializer = m_Application.GetJsonSerializer();
    rapidjson::Document document;
    serializer.WriteEntity(pCanvas, document, document.GetAllocator());

    // A second world keeps the originals alive beside the copies, so comparing pointers tells a
    // reconnected reference from one that still names the original.
    World copy(&m_Application);
    Entity* pRead = serializer.ReadEntity(document, &copy, true, nullptr);
    ASSERT_NE(pRead, nullptr);
    JsonSerializer::AddEntityToWorld(&copy, pRead);
    copy.PreTick();

    auto* pCanvasCopy = dynamic_cast<Canvas*>(pRead);
    ASSERT_NE(pCanvasCopy, nullptr);
    EXPECT_EQ(pCanvasCopy->GetName(), "Canvas");
    EXPECT_FALSE(pCanvasCopy->IsNavigatable());
    auto* pFirstCopy = ChildComponent<UIButton>(pCanvasCopy);
    auto* pSliderCopy = ChildComponent<UISlider>(pCanvasCopy);
    ASSERT_NE(pFirstCopy, nullptr);
    ASSERT_NE(pSliderCopy, nullptr);
    EXPECT_EQ(pFirstCopy->m_pNavigationDown, pSliderCopy);
    EXPECT_EQ(pSliderCopy->m_pNavigationUp, pFirstCopy);
    // The focused object was added as a child of the button's entity, so the copy must refer to
    // the child of its own entity.
    EXPECT_EQ(pFirstCopy->m_pFocusedObject, pFirstCopy->GetOwner()->GetChildren().front());
    EXPECT_EQ(pSliderCopy->m_pBackground, ChildComponent<SpriteRenderer>(pSliderCopy->GetOwner()));
    ASSERT_NE(pSliderCopy->m_pHandle, nullptr);
    // Not null is not enough here: a handle that still pointed into the first world would pass
    // that check.
    EXPECT_NE(pSliderCopy->m_pHandle, pSlider->m_pHandle);
    EXPECT_FLOAT_EQ(pSliderCopy->GetValue(), 0.3f);
    EXPECT_FLOAT_EQ(pSliderCopy->GetStepSize(), 0.02f);
    EXPECT_FLOAT_EQ(pSliderCopy->GetStepIntervalMs(), 50.0f);
    EXPECT_EQ(pSliderCopy->GetOrientation(), EO_VERTICAL);
    EXPECT_TRUE(pSliderCopy->IsInverted());
    EXPECT_TRUE(pSliderCopy->m_bDefaultFocus);
    // The canvas lists the copies themselves, in the order of its children, so reading has
    // registered them anew.
    EXPECT_EQ(pCanvasCopy->GetUIComponents(), (std::vector<UIComponent*>{pFirstCopy, pSliderCopy}));
    copy.Unload();
}
} // namespace
