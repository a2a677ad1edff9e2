/*
 * Checks the camera's projection, view, screen mapping and the block it fills for the renderer.
 * Window sizes reach it through the render context's resize event, which it subscribes to when
 * PreTick awakens it, so a camera must have joined the world before a resize can change its aspect
 * ratio. Transform changes reach the view through UpdateView, which the tests call before mapping
 * points.
 */
#include <cmath>
#include <limits>
#include <thread>

#include <rttr/type>

#include "RenderTestSupport.h"
#include "core/ecs/Camera.h"

namespace
{
class CameraTest : public RenderTest
{
protected:
    Camera* AddCamera()
    {
        auto* pCamera = new Camera(&m_World);
        m_World.AddEntity(pCamera);
        m_World.PreTick();
        return pCamera;
    }
};

TEST_F(CameraTest, APortraitWindowDoublesTheFieldOfView)
{
    Camera* pCamera = AddCamera();
    struct Case
    {
        uint32_t m_uiWidth, m_uiHeight;
        float m_fVerticalDegrees;
    };
    // The y scale is one over the tangent of half the vertical angle: about 1.732 for 60 degrees
    // and 0.577 for 120.
    for (const Case& test : {Case{1280, 720, 60.0f}, Case{720, 1280, 120.0f}})
    {
        m_Application.Context().Resize(test.m_uiWidth, test.m_uiHeight);
        EXPECT_NEAR(pCamera->GetProjectionYScale(), 1.0f / std::tan(glm::radians(test.m_fVerticalDegrees / 2.0f)), 1e-5f);
        EXPECT_FLOAT_EQ(pCamera->GetAspectRatio(), float(test.m_uiWidth) / float(test.m_uiHeight));
        EXPECT_TRUE(pCamera->IsChanged());
        // Cleared so that the next case shows its own resize setting the flag.
        pCamera->SetChanged(false);
    }
}

TEST_F(CameraTest, OrthographicAlwaysReadsFalse)
{
    Camera* pCamera = AddCamera();
    const rttr::property property = rttr::type::get<Camera>().get_property("Orthographic");
    ASSERT_TRUE(property.is_valid());
    property.set_value(pCamera, true);
    EXPECT_FALSE(property.get_value(pCamera).to_bool());
    // In glm this is column 2, row 3, the share of z that goes into w: 1 for a perspective looking
    // along +z, 0 for an orthographic projection.
    EXPECT_FLOAT_EQ(pCamera->GetProjection()[2][3], 1.0f) << "still a perspective projection";
}

TEST_F(CameraTest, ViewAndScreenMappingFollowTheTransform)
{
    m_Application.Context().Resize(1280, 720);
    Camera* pCamera = AddCamera();
    pCamera->UpdateView();
    const glm::mat4 view = pCamera->GetView();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(view[column][row], column == row ? 1.0f : 0.0f, 1e-6f) << "at the origin looking along +z";

    pCamera->GetTransform()->SetPosition({10.0f, 20.0f, -30.0f}, false);
    pCamera->GetTransform()->SetRotation(glm::vec3(20.0f, 35.0f, 0.0f), false);
    pCamera->UpdateView();
    const glm::vec3 eye = pCamera->GetTransform()->GetWorldPosition();
    const glm::vec3 forward = pCamera->GetTransform()->GetForward();
    const glm::vec3 target = eye + 50.0f * forward;
    EXPECT_EQ(pCamera->WorldToScreen(target), glm::vec2(640.0f, 360.0f));
    // Screen y grows downwards, so a point above the centre has a smaller y.
    EXPECT_LT(pCamera->WorldToScreen(target + 5.0f * pCamera->GetTransform()->GetUp()).y, 360.0f);
    // For float, min() is the smallest positive normal value, not the most negative one, so this
    // marker sits just above zero and has to be compared exactly.
    EXPECT_EQ(pCamera->WorldToScreen(eye - 10.0f * forward), glm::vec2(std::numeric_limits<float>::min()))
        << "a point behind the camera has no pixel";
    const glm::vec3 direction = pCamera->ScreenToWorldDirection({640.0f, 360.0f});
    EXPECT_NEAR(glm::dot(direction, forward), 1.0f, 1e-5f);
}

TEST_F(CameraTest, TheBlockCarriesTheCameraAndTheChangeOfEitherItOrItsTransform)
{
    Camera* pCamera = AddCamera();
    pCamera->SetVolumeOrigin({16.0f, 0.0f, 32.0f});
    CameraBlock block;
    pCamera->FillCameraBlock(block);
    EXPECT_TRUE(block.m_bChanged);
    EXPECT_EQ(block.m_VolumeOrigin, glm::vec4(16.0f, 0.0f, 32.0f, 1.0f));
    EXPECT_EQ(block.m_ViewProjection, pCamera->GetViewProjection());
    EXPECT_FALSE(block.m_bOrthographic);
}

TEST_F(CameraTest, ACameraBuiltOnAWorkerSubscribesToResizesOnTheMainThread)
{
    RenderContext& context = m_Application.Context();
    const size_t before = context.OnResize.GetSubscriberCount();
    Camera* pCamera = nullptr;
    std::thread worker([&] { pCamera = new Camera(&m_World); });
    // Joining first makes the pointer written by the worker visible here; the unchanged count then
    // shows that construction alone does not touch the context's subscriber list.
    worker.join();
    EXPECT_EQ(context.OnResize.GetSubscriberCount(), before);
    m_World.AddEntity(pCamera);
    m_World.PreTick();
    EXPECT_EQ(context.OnResize.GetSubscriberCount(), before + 1) << "subscribed at its Awake";
    context.Resize(400, 800);
    EXPECT_FLOAT_EQ(pCamera->GetAspectRatio(), 0.5f);
}
} // namespace
