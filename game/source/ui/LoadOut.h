#pragma once
// The load-out screen's UI component on the game manager. Its behaviour is not built yet.
#include "ui/UIComponent.h"

class LoadOut : public UIComponent
{
public:
    explicit LoadOut(Entity* pOwner) : UIComponent(pOwner) {}

    RTTR_ENABLE(UIComponent)
};
