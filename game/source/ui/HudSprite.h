#pragma once
// The screen sprite of a HUD entity: its own, or one added, centred on its anchor, in screen space and
// scaling with the screen.
class Entity;
class SpriteRenderer;

SpriteRenderer* TakeHudSprite(Entity& entity);
