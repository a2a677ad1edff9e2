/*
 * Keeps the expected contents of the settings files as raw string literals, so indentation, key
 * order and the absence of a final line break all count in an exact comparison. A change to a
 * default value or to the JSON layout has to be repeated here.
 */
#pragma once
// The four settings files exactly as a first start writes them.
inline constexpr const char* DefaultSettingsText = R"json({
    "Type": "Settings",
    "Data": {
        "Title": "Kestamor",
        "WorldFileExtension": "wld",
        "EngineAssetsPath": "Engine/Assets",
        "FontPath": "Engine/Assets/Fonts/PressStart.spritefont",
        "PlatformType": "PT_WINDOWS",
        "RenderApiType": "RA_DIRECTX12",
        "AudioApiType": "AA_FMOD",
        "FixedTimeStep": 0.016666666666666668,
        "FrameLimit": 0.005,
        "EnableVSync": false,
        "FXAAEnabled": true,
        "ShadowsEnabled": true,
        "ResolutionScale": 1.0,
        "Fullscreen": false,
        "InitialWindowSize": [
            1280,
            720
        ]
    }
})json";

// The map path includes the content folder's name and is not relative to ContentFolderPath.
inline constexpr const char* DefaultProjectSettingsText = R"json({
    "Type": "ProjectSettings",
    "Data": {
        "DefaultMap": "Content/Worlds/Menus/SplashScreen.wld",
        "ContentFolderPath": "Content"
    }
})json";

inline constexpr const char* DefaultUserSettingsText = R"json({
    "Type": "UserSettings",
    "Data": {
        "Auto-Save Enabled": true,
        "Auto-Save Time(in seconds)": 5
    }
})json";

// With no preference stored, the inner object is still written, as {} on one line.
inline constexpr const char* EmptyPlayerPrefsText = R"json({
    "Type": "PlayerPrefs",
    "Data": {
        "PlayerPreferences": {}
    }
})json";
