#include "KestamorApp.h"

#include <cstdlib>
#include <ctime>

void KestamorApp::OnInitialize()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    GetPlayerPrefs().Init(&GetJsonSerializer(), "PlayerPrefs.kmprefs");
}
