#pragma once
#include "core/application/Application.h"

// The game's program object: an application whose start hook sets up the game.
class KestamorApp : public Application
{
protected:
    void OnInitialize() override;
};
