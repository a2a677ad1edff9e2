#pragma once
// One state of an owner of type T. Every hook is empty here: a state overrides the ones it needs and
// keeps whatever it needs (a timer, a direction) as members of its own.
class GameTimer;

template <typename T>
class FSMState
{
public:
    virtual ~FSMState() = default;

    // Called by owners that wake their current state (the game manager does).
    virtual void Awake(T*) {}
    virtual void Enter(T*) {}
    virtual void Update(T*, float) {}
    virtual void FixedUpdate(T*, const GameTimer&) {}
    virtual void Exit(T*) {}
};
