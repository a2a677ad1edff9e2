#pragma once
// The editor's ImGui look, applied once right after the ImGui context is created.
void SetupEditorStyle();
